// QLRemoteBearingSensor: the direction of travel as the remote host reports it (wire name
// "bearing"): "bearing", degrees clockwise from true north, 0 to 360. Any other value is dropped
// with a log line and the last bearing stays.
//
//   auto sensor = std::make_shared<QLRemoteBearingSensor>();
//   service->registerSensor(sensor);
//   sensor->bearing().addObserver(false, handler);
//
// `bearing` guards itself.
#pragma once

#include <optional>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLRemoteBearingSensor final : public QLAbstractRemoteSensor {
 public:
  static constexpr const char* kRemoteKey = "bearing";

  QLRemoteBearingSensor() : QLAbstractRemoteSensor(kRemoteKey) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  // Observable under "bearing"; empty until the first valid value.
  QLObservableProperty<std::optional<double>>& bearing() { return bearing_; }

 private:
  QLObservableProperty<std::optional<double>> bearing_{"bearing"};
};

}  // namespace zanthe
