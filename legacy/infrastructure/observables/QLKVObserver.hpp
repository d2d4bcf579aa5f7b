// Key-value observation by blocks. An object that others observe by key path derives from
// `QLKVObservable` and reports each change of a property with `postChange`; observers register
// blocks: a value handler (old, new) or element handlers for a to-many property, which receive
// each element that left or entered the collection with its index.
//
//   auto token = playlist.addCollectionObserverBlocksForKeyPath(
//       "items", [](auto& obj, auto& key, const QLKVValue& added, std::size_t index) { ... },
//       [](auto& obj, auto& key, const QLKVValue& removed, std::size_t index) { ... }, false);
//   playlist.postChange("items", QLKVChange::insertion({2}, {item}));
//   playlist.removeBlockKVObservation(token);
//
// A value is a `QLKVValue` (std::any); an empty one stands for "nothing" (nil or the null
// marker). Handlers run on the thread that posts the change, in the order they were added, outside
// the lock; a handler may add or remove observations. With `initial` set, a value handler is
// called at once with the current value as old and new (nothing when the object gives no current
// value), and element handlers receive the current elements as a setting change would.
//
// Threads: a mutex guards the table of live observations.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zanthe {

using QLKVValue = std::any;

// Raised for misuse: a change notification of a kind that is not one of the four.
class NSInternalInconsistencyException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Kinds of change, numbered as the observation change dictionary numbers them.
enum class QLKVChangeKind : std::int64_t {
  setting = 1,
  insertion = 2,
  removal = 3,
  replacement = 4
};

// One change notification. `kind` is the raw number so that a notification of an unknown kind
// can still be delivered (and refused). For insertion, removal and replacement the arrays hold
// only the changed elements, the k-th paired with the k-th index in ascending order.
struct QLKVChange {
  std::int64_t kind = static_cast<std::int64_t>(QLKVChangeKind::setting);
  // Setting: the whole old and new values (a to-many value is a std::vector<QLKVValue>).
  QLKVValue oldValue;
  QLKVValue newValue;
  std::vector<QLKVValue> oldElements;
  std::vector<QLKVValue> newElements;
  std::vector<std::size_t> indexes;  // ascending

  static QLKVChange setting(QLKVValue oldValue, QLKVValue newValue);
  static QLKVChange insertion(std::vector<std::size_t> indexes, std::vector<QLKVValue> added);
  static QLKVChange removal(std::vector<std::size_t> indexes, std::vector<QLKVValue> removed);
  static QLKVChange replacement(std::vector<std::size_t> indexes, std::vector<QLKVValue> removed,
                                std::vector<QLKVValue> added);
};

class QLKVObservable;

// (observed object, key path, change)
using QLKVObservationBlock =
    std::function<void(QLKVObservable& object, const std::string& keyPath, const QLKVChange&)>;
// (observed object, key path, old value, new value)
using QLKVValueHandler = std::function<void(QLKVObservable& object, const std::string& keyPath,
                                            const QLKVValue& oldValue, const QLKVValue& newValue)>;
// (observed object, key path, element, index)
using QLKVElementHandler = std::function<void(QLKVObservable& object, const std::string& keyPath,
                                              const QLKVValue& element, std::size_t index)>;

// One block observation of one key path: hands each change to its block.
class QLKVObserver {
 public:
  static std::shared_ptr<QLKVObserver> observerWithKeyPath(std::string keyPath,
                                                           QLKVObservationBlock handler);
  QLKVObserver(std::string keyPath, QLKVObservationBlock handler);

  const std::string& keyPath() const { return keyPath_; }
  void observeValueForKeyPath(const std::string& keyPath, QLKVObservable& object,
                              const QLKVChange& change) const;

 private:
  const std::string keyPath_;
  const QLKVObservationBlock handler_;
};

// The element passes of one collection change: for a setting, every old element then every new
// one with its position; otherwise per index, ascending, the old element before the new one.
// Throws NSInternalInconsistencyException ("Unknown change kind") before calling any handler for
// a kind outside 1 to 4.
void QLDeliverCollectionChange(QLKVObservable& object, const std::string& keyPath,
                               const QLKVChange& change, const QLKVElementHandler& newValueHandler,
                               const QLKVElementHandler& oldValueHandler);

class QLKVObservable {
 public:
  static constexpr const char* kUnknownChangeKindReason = "Unknown change kind";

  virtual ~QLKVObservable() = default;

  std::shared_ptr<QLKVObserver> addCollectionObserverBlocksForKeyPath(
      const std::string& keyPath, QLKVElementHandler newValueHandler,
      QLKVElementHandler oldValueHandler, bool initial);
  std::shared_ptr<QLKVObserver> addObserverForKeyPath(const std::string& keyPath, bool initial,
                                                      QLKVValueHandler handler);
  // REQUIRES: block is callable.
  std::shared_ptr<QLKVObserver> addObserverBlock(QLKVObservationBlock block,
                                                 const std::string& keyPath);
  // A token this object did not issue, or one already removed, is ignored.
  void removeBlockKVObservation(const std::shared_ptr<QLKVObserver>& token);

  std::vector<std::shared_ptr<QLKVObserver>> kvBlockObservations() const;

  // Delivers `change` of `keyPath` to the observations of that key path. An exception of a
  // handler propagates to the caller; observations after it receive nothing for this change.
  void postChange(const std::string& keyPath, const QLKVChange& change);

 protected:
  // The current value of `keyPath` for initial delivery; nothing by default.
  virtual QLKVValue currentValueForKeyPath(const std::string& keyPath) const;

 private:
  mutable std::mutex mutex_;  // guards observations_
  std::vector<std::shared_ptr<QLKVObserver>> observations_;
};

}  // namespace zanthe
