// QLRemoteActivitySensor: the device's motion state as the remote host reports it (wire name
// "activity"): the Boolean values "isImmobile", "isWalking" and "isRunning". A value that is
// absent or not a Boolean leaves that state as it was. `mutex_` guards the three states.
#pragma once

#include <mutex>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "legacy/engine/QLPActivitySensor.hpp"

namespace zanthe {

class QLRemoteActivitySensor final : public QLAbstractRemoteSensor, public QLPActivitySensor {
 public:
  static constexpr const char* kRemoteKey = "activity";

  QLRemoteActivitySensor() : QLAbstractRemoteSensor(kRemoteKey) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  bool isImmobile() const override;
  bool isWalking() const override;
  bool isRunning() const override;

 private:
  mutable std::mutex mutex_;  // guards the three states
  bool isImmobile_ = false;
  bool isWalking_ = false;
  bool isRunning_ = false;
};

}  // namespace zanthe
