// QLRemoteAccelerometerSensor: accelerometer samples from the remote host (wire name
// "accelerometer"): the finite numbers "x", "y" and "z", in g, all three required. A message
// without them is dropped with a log line and the last sample stays.
//
//   auto sensor = std::make_shared<QLRemoteAccelerometerSensor>();
//   service->registerSensor(sensor);
//   sensor->acceleration().addObserver(false, handler);   // on the sensors queue
//
// `acceleration` guards itself.
#pragma once

#include <optional>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "legacy/engine/QLAcceleration.hpp"
#include "legacy/engine/QLPAccelerometerSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLRemoteAccelerometerSensor final : public QLAbstractRemoteSensor,
                                          public QLPAccelerometerSensor {
 public:
  static constexpr const char* kRemoteKey = "accelerometer";

  QLRemoteAccelerometerSensor() : QLAbstractRemoteSensor(kRemoteKey) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  // Observable under "acceleration"; empty until the first valid sample.
  QLObservableProperty<std::optional<QLAcceleration>>& acceleration() override {
    return acceleration_;
  }

 private:
  QLObservableProperty<std::optional<QLAcceleration>> acceleration_{"acceleration"};
};

}  // namespace zanthe
