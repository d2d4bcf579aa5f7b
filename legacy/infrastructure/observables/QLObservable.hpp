// QLObservable<Observer>: the base of an older-layer object that reports to observers. Observers
// implement the abstract class `Observer` (the observer protocol); `notifyObservers` delivers one
// message of that protocol to every registered observer.
//
//   class Cache : public QLObservable<QLPCacheObserver> { ... notifyObservers([&](auto& o) {
//     o.cacheDidChange(*this); }); };
//   cache.addObserver(myObserver);
//
// Observers are held weakly: one that has gone is skipped and forgotten, so an observer need not
// remove itself before it dies. Adding an observer twice registers it once; removing one that is
// not registered does nothing. Observers are called in the order they were added, on the
// notifying thread, outside the lock, so an observer may add or remove observers (the change
// counts from the next notification). Notifying with no observer is harmless.
//
// Threads: a mutex guards the observer list.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace zanthe {

template <class Observer>
class QLObservable {
 public:
  virtual ~QLObservable() = default;

  void addObserver(const std::shared_ptr<Observer>& observer) {
    if (!observer) return;
    std::lock_guard lock(mutex_);
    pruneLocked();
    auto same = [&](const std::weak_ptr<Observer>& w) { return w.lock() == observer; };
    if (std::none_of(observers_.begin(), observers_.end(), same)) observers_.push_back(observer);
  }

  void removeObserver(const std::shared_ptr<Observer>& observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [&](const std::weak_ptr<Observer>& w) {
      auto live = w.lock();
      return !live || live == observer;
    });
  }

  // The observers alive now, in the order they were added.
  std::vector<std::shared_ptr<Observer>> observers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Observer>> live;
    for (const auto& w : observers_) {
      if (auto o = w.lock()) live.push_back(std::move(o));
    }
    return live;
  }

  // Calls `message(observer)` for each live observer.
  template <class Message>
  void notifyObservers(Message&& message) const {
    for (const auto& o : observers()) message(*o);
  }

 private:
  void pruneLocked() {
    std::erase_if(observers_, [](const std::weak_ptr<Observer>& w) { return w.expired(); });
  }

  mutable std::mutex mutex_;  // guards observers_
  std::vector<std::weak_ptr<Observer>> observers_;
};

}  // namespace zanthe
