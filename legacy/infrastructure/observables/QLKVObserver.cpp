/*
 * Keeps a table of observers per object and hands posted changes to those whose key path matches.
 * The value and element registrations both wrap their handlers in a general block and go through
 * addObserverBlock, so postChange knows only one kind of observer. For to-many properties the
 * wrapped block calls QLDeliverCollectionChange, which splits a change into calls per element.
 * Before a value or element reaches one of those handlers, a stored null marker is turned into an
 * empty value; a block added directly receives the change as posted.
 */
#include "legacy/infrastructure/observables/QLKVObserver.hpp"

#include <algorithm>
#include <utility>

namespace zanthe {
namespace {

// A stored null pointer is the null marker of a collection; handlers see it as nothing.
QLKVValue nothingForNull(const QLKVValue& value) {
  // Only a stored std::nullptr_t counts as the marker; a typed pointer that happens to be null is
  // passed on as a value.
  if (value.has_value() && value.type() == typeid(std::nullptr_t)) return {};
  return value;
}

const std::vector<QLKVValue>* elementsOf(const QLKVValue& value) {
  // The pointer form of any_cast gives null instead of throwing when the value is empty or holds
  // another type. The type must match exactly: a std::vector<int> is not taken for a collection
  // here.
  return std::any_cast<std::vector<QLKVValue>>(&value);
}

void deliverAll(QLKVObservable& object, const std::string& keyPath, const QLKVValue& array,
                const QLKVElementHandler& handler) {
  const auto* elements = elementsOf(array);
  // A side that is empty or no collection is passed over, so a setting from nothing to {a, b}
  // makes two calls for new values and none for old ones.
  if (!elements || !handler) return;
  for (std::size_t i = 0; i < elements->size(); ++i) {
    handler(object, keyPath, nothingForNull((*elements)[i]), i);
  }
}

// Gives an empty value past the end, so a change with more indexes than elements still makes one
// call per index. The empty value is static because a reference to it is returned.
const QLKVValue& at(const std::vector<QLKVValue>& elements, std::size_t k) {
  static const QLKVValue nothing;
  return k < elements.size() ? elements[k] : nothing;
}

}  // namespace

QLKVChange QLKVChange::setting(QLKVValue oldValue, QLKVValue newValue) {
  QLKVChange c;
  c.kind = static_cast<std::int64_t>(QLKVChangeKind::setting);
  c.oldValue = std::move(oldValue);
  c.newValue = std::move(newValue);
  return c;
}

// Shared by the three element kinds. The whole-value fields oldValue and newValue stay empty for
// them.
static QLKVChange elementChange(QLKVChangeKind kind, std::vector<std::size_t> indexes,
                                std::vector<QLKVValue> removed, std::vector<QLKVValue> added) {
  QLKVChange c;
  c.kind = static_cast<std::int64_t>(kind);
  c.indexes = std::move(indexes);
  c.oldElements = std::move(removed);
  c.newElements = std::move(added);
  return c;
}

QLKVChange QLKVChange::insertion(std::vector<std::size_t> indexes, std::vector<QLKVValue> added) {
  return elementChange(QLKVChangeKind::insertion, std::move(indexes), {}, std::move(added));
}

QLKVChange QLKVChange::removal(std::vector<std::size_t> indexes, std::vector<QLKVValue> removed) {
  return elementChange(QLKVChangeKind::removal, std::move(indexes), std::move(removed), {});
}

QLKVChange QLKVChange::replacement(std::vector<std::size_t> indexes, std::vector<QLKVValue> removed,
                                   std::vector<QLKVValue> added) {
  return elementChange(QLKVChangeKind::replacement, std::move(indexes), std::move(removed),
                       std::move(added));
}

std::shared_ptr<QLKVObserver> QLKVObserver::observerWithKeyPath(std::string keyPath,
                                                                QLKVObservationBlock handler) {
  return std::make_shared<QLKVObserver>(std::move(keyPath), std::move(handler));
}

QLKVObserver::QLKVObserver(std::string keyPath, QLKVObservationBlock handler)
    : keyPath_(std::move(keyPath)), handler_(std::move(handler)) {}

void QLKVObserver::observeValueForKeyPath(const std::string& keyPath, QLKVObservable& object,
                                          const QLKVChange& change) const {
  if (handler_) handler_(object, keyPath, change);
}

void QLDeliverCollectionChange(QLKVObservable& object, const std::string& keyPath,
                               const QLKVChange& change, const QLKVElementHandler& newValueHandler,
                               const QLKVElementHandler& oldValueHandler) {
  // Either handler may be empty, for a caller interested in only one direction; its calls are then
  // dropped.
  auto call = [&](const QLKVElementHandler& h, const QLKVValue& element, std::size_t index) {
    if (h) h(object, keyPath, nothingForNull(element), index);
  };
  switch (change.kind) {
    case static_cast<std::int64_t>(QLKVChangeKind::setting):
      deliverAll(object, keyPath, change.oldValue, oldValueHandler);
      deliverAll(object, keyPath, change.newValue, newValueHandler);
      return;
    case static_cast<std::int64_t>(QLKVChangeKind::insertion):
      for (std::size_t k = 0; k < change.indexes.size(); ++k) {
        // k is the place in the change, not in the collection: indexes {2, 5} with added {a, b}
        // give a with 2 and b with 5.
        call(newValueHandler, at(change.newElements, k), change.indexes[k]);
      }
      return;
    case static_cast<std::int64_t>(QLKVChangeKind::removal):
      for (std::size_t k = 0; k < change.indexes.size(); ++k) {
        call(oldValueHandler, at(change.oldElements, k), change.indexes[k]);
      }
      return;
    case static_cast<std::int64_t>(QLKVChangeKind::replacement):
      for (std::size_t k = 0; k < change.indexes.size(); ++k) {
        call(oldValueHandler, at(change.oldElements, k), change.indexes[k]);
        call(newValueHandler, at(change.newElements, k), change.indexes[k]);
      }
      return;
    default:
      throw NSInternalInconsistencyException(QLKVObservable::kUnknownChangeKindReason);
  }
}

std::shared_ptr<QLKVObserver> QLKVObservable::addCollectionObserverBlocksForKeyPath(
    const std::string& keyPath, QLKVElementHandler newValueHandler,
    QLKVElementHandler oldValueHandler, bool initial) {
  // The handlers are captured by copy because the initial pass below uses them again. Registration
  // comes first, so a change that a handler posts during the initial pass already reaches this
  // observer.
  auto token = addObserverBlock(
      [newValueHandler, oldValueHandler](QLKVObservable& object, const std::string& key,
                                         const QLKVChange& change) {
        QLDeliverCollectionChange(object, key, change, newValueHandler, oldValueHandler);
      },
      keyPath);
  if (initial) {
    // The old side is empty, so only the new-value handler is called, once per current element
    // from index 0 up.
    QLDeliverCollectionChange(*this, keyPath,
                              QLKVChange::setting({}, currentValueForKeyPath(keyPath)),
                              newValueHandler, oldValueHandler);
  }
  return token;
}

std::shared_ptr<QLKVObserver> QLKVObservable::addObserverForKeyPath(const std::string& keyPath,
                                                                    bool initial,
                                                                    QLKVValueHandler handler) {
  auto token = addObserverBlock(
      [handler](QLKVObservable& object, const std::string& key, const QLKVChange& change) {
        if (handler) {
          handler(object, key, nothingForNull(change.oldValue), nothingForNull(change.newValue));
        }
      },
      keyPath);
  if (initial && handler) {
    // Read once and passed as both old and new, so the two arguments cannot differ.
    auto current = nothingForNull(currentValueForKeyPath(keyPath));
    handler(*this, keyPath, current, current);
  }
  return token;
}

std::shared_ptr<QLKVObserver> QLKVObservable::addObserverBlock(QLKVObservationBlock block,
                                                               const std::string& keyPath) {
  auto token = QLKVObserver::observerWithKeyPath(keyPath, std::move(block));
  // The observer is built before the lock is taken, which is then held just for the insertion.
  std::lock_guard lock(mutex_);
  observations_.push_back(token);
  return token;
}

void QLKVObservable::removeBlockKVObservation(const std::shared_ptr<QLKVObserver>& token) {
  std::lock_guard lock(mutex_);
  // Compares pointers, so of two observations with the same key path only the one belonging to
  // this token goes.
  std::erase(observations_, token);
}

std::vector<std::shared_ptr<QLKVObserver>> QLKVObservable::kvBlockObservations() const {
  std::lock_guard lock(mutex_);
  return observations_;
}

void QLKVObservable::postChange(const std::string& keyPath, const QLKVChange& change) {
  // Works on a copy of the table, since the mutex is not recursive and a handler that adds or
  // removes an observation would otherwise lock it twice. The copy also keeps the observers alive
  // during the loop. An observation removed meanwhile still gets this change, and one added gets
  // the next.
  for (const auto& o : kvBlockObservations()) {
    if (o->keyPath() == keyPath) o->observeValueForKeyPath(keyPath, *this, change);
  }
}

QLKVValue QLKVObservable::currentValueForKeyPath(const std::string&) const {
  // With this default, an initial element pass makes no calls, and an initial value handler gets
  // two empty values.
  return {};
}

}  // namespace zanthe
