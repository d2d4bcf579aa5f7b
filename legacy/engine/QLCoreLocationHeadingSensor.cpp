/*
 * Turns each change of the enabled flag into one start or stop of the manager's heading updates,
 * posted to the main queue.
 */
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"

namespace zanthe {

QLCoreLocationHeadingSensor::QLCoreLocationHeadingSensor(std::weak_ptr<LocationManager> manager,
                                                         std::shared_ptr<Executor> mainQueue)
    : manager_(std::move(manager)), mainQueue_(std::move(mainQueue)) {}

bool QLCoreLocationHeadingSensor::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLCoreLocationHeadingSensor::setEnabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    // Setting the same value twice posts nothing the second time.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
  }
  mainQueue_->async([manager = manager_, enabled] {
    // The task holds no reference to the sensor, so it may outlive it.
    const auto alive = manager.lock();
    if (!alive) return;
    if (enabled) {
      alive->startUpdatingHeading();
    } else {
      alive->stopUpdatingHeading();
    }
  });
}

}  // namespace zanthe
