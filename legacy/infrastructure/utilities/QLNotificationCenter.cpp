#include "legacy/infrastructure/utilities/QLNotificationCenter.hpp"

#include <algorithm>
#include <utility>

namespace zanthe {

QLNotificationCenter& QLNotificationCenter::defaultCenter() {
  // Never destroyed: observers may still post while the process exits.
  static QLNotificationCenter* const center = new QLNotificationCenter();
  return *center;
}

QLNotificationCenter& QLZantheNotificationCenter() {
  static QLNotificationCenter* const center = new QLNotificationCenter();
  return *center;
}

QLNotificationCenter::ObserverToken QLNotificationCenter::addObserver(
    std::string name, const void* object, std::shared_ptr<Executor> queue, Block block) {
  std::lock_guard lock(mutex_);
  const ObserverToken token = next_++;
  observers_.push_back(Observer{token, std::move(name), object, std::move(queue),
                                std::make_shared<const Block>(std::move(block))});
  return token;
}

void QLNotificationCenter::removeObserver(ObserverToken token) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [token](const Observer& o) { return o.token == token; });
}

bool QLNotificationCenter::isRegistered(ObserverToken token) const {
  std::lock_guard lock(mutex_);
  return std::any_of(observers_.begin(), observers_.end(),
                     [token](const Observer& o) { return o.token == token; });
}

void QLNotificationCenter::post(const QLNotification& notification) {
  std::vector<Observer> matching;
  {
    std::lock_guard lock(mutex_);
    for (const Observer& o : observers_) {
      if (!o.name.empty() && o.name != notification.name) continue;
      if (o.object != nullptr && o.object != notification.object) continue;
      matching.push_back(o);
    }
  }
  for (const Observer& o : matching) {
    if (!*o.block) continue;
    if (o.queue) {
      o.queue->async([block = o.block, notification] { (*block)(notification); });
    } else if (isRegistered(o.token)) {
      (*o.block)(notification);
    }
  }
}

std::size_t QLNotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return observers_.size();
}

}  // namespace zanthe
