/*
 * Takes whichever of the three Boolean flags a remote message carries and stores them under one
 * lock, so a partial message changes just the flags it names and a getter on another thread waits
 * until the whole message is applied.
 */
#include "legacy/engine/QLRemoteActivitySensor.hpp"

namespace zanthe {

namespace {

void apply(const nlohmann::json& values, const char* key, bool& state) {
  if (auto found = values.find(key); found != values.end() && found->is_boolean()) {
    state = found->get<bool>();
  }
}

}  // namespace

void QLRemoteActivitySensor::setValuesFromRemote(const nlohmann::json& values) {
  std::lock_guard lock(mutex_);
  apply(values, "isImmobile", isImmobile_);
  apply(values, "isWalking", isWalking_);
  apply(values, "isRunning", isRunning_);
}

bool QLRemoteActivitySensor::isImmobile() const {
  std::lock_guard lock(mutex_);
  return isImmobile_;
}

bool QLRemoteActivitySensor::isWalking() const {
  std::lock_guard lock(mutex_);
  return isWalking_;
}

bool QLRemoteActivitySensor::isRunning() const {
  std::lock_guard lock(mutex_);
  return isRunning_;
}

}  // namespace zanthe
