// QLNotificationCenter: named broadcasts within the process. An observer registers a block for a
// name (or every name) and, optionally, one sender; each post reaches the blocks that match.
//
//   auto token = QLZantheNotificationCenter().addObserver("QLRulesUpdated", nullptr, nullptr,
//                                                         [](const QLNotification& n) { ... });
//   QLZantheNotificationCenter().post({.name = "QLRulesUpdated", .object = this});
//   QLZantheNotificationCenter().removeObserver(token);
//
// A block runs on the posting thread, inside `post`, unless its observer named a queue; then it is
// queued there. Observers are called in the order they were added. An observer removed before a
// post (also from inside another observer's block during that post) is not called by it; a block
// already queued by a post still runs. A block may post, add and remove observers. `defaultCenter`
// is the process's general center; `QLZantheNotificationCenter` the framework's own, a separate
// instance made once, on first use, and kept for the life of the process. Thread-safe: one mutex
// guards the observer list; blocks run outside it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Executor.hpp"

namespace zanthe {

struct QLNotification {
  std::string name;
  // The sender, compared by identity only; never dereferenced.
  const void* object = nullptr;
  std::map<std::string, std::string> userInfo;
};

class QLNotificationCenter {
 public:
  using Block = std::function<void(const QLNotification&)>;
  // Identifies one registration; removing it twice is harmless.
  using ObserverToken = std::uint64_t;

  QLNotificationCenter() = default;
  QLNotificationCenter(const QLNotificationCenter&) = delete;
  QLNotificationCenter& operator=(const QLNotificationCenter&) = delete;

  static QLNotificationCenter& defaultCenter();

  // An empty `name` matches every name; a null `object` every sender; a null `queue` means the
  // posting thread.
  ObserverToken addObserver(std::string name, const void* object, std::shared_ptr<Executor> queue,
                            Block block);
  void removeObserver(ObserverToken token);
  void post(const QLNotification& notification);

  std::size_t observerCount() const;

 private:
  struct Observer {
    ObserverToken token;
    std::string name;
    const void* object;
    std::shared_ptr<Executor> queue;
    std::shared_ptr<const Block> block;
  };

  bool isRegistered(ObserverToken token) const;

  mutable std::mutex mutex_;  // guards observers_ and next_
  std::vector<Observer> observers_;
  ObserverToken next_ = 1;
};

// The framework's own notification center.
QLNotificationCenter& QLZantheNotificationCenter();

}  // namespace zanthe
