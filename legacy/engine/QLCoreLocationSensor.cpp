#include "legacy/engine/QLCoreLocationSensor.hpp"

namespace zanthe {

QLCoreLocationSensor::QLCoreLocationSensor(std::shared_ptr<LocationManager> manager,
                                           std::shared_ptr<Executor> mainQueue)
    : manager_(std::move(manager)), mainQueue_(std::move(mainQueue)) {}

void QLCoreLocationSensor::onMain(std::function<void(LocationManager&)> call) {
  // Weak: a call still queued when the last owner lets the manager go has nobody to reach, and a
  // strong hold here would keep the manager and its queue alive through each other.
  mainQueue_->async([manager = std::weak_ptr<LocationManager>(manager_), call = std::move(call)] {
    if (auto alive = manager.lock()) call(*alive);
  });
}

double QLCoreLocationSensor::targetAccuracy() const {
  std::lock_guard lock(mutex_);
  return target_;
}

void QLCoreLocationSensor::setTargetAccuracy(double accuracy) {
  {
    std::lock_guard lock(mutex_);
    target_ = accuracy;
  }
  onMain([accuracy](LocationManager& m) { m.setDesiredAccuracy(accuracy); });
}

bool QLCoreLocationSensor::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLCoreLocationSensor::setEnabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    if (enabled_ == enabled) return;
    enabled_ = enabled;
  }
  if (enabled) {
    startLocationSensor();
  } else {
    stopLocationSensor();
  }
}

void QLCoreLocationSensor::didUpdateLocations(const std::vector<Location>& locations) {
  if (!locations.empty()) location_.set(locations.back());
}

void QLCoreLocationSensor::startLocationSensor() {
  onMain([](LocationManager& m) { m.startUpdatingLocation(); });
}

void QLCoreLocationSensor::stopLocationSensor() {
  onMain([](LocationManager& m) { m.stopUpdatingLocation(); });
}

}  // namespace zanthe
