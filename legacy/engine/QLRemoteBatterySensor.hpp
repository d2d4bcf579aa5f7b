// QLRemoteBatterySensor: the battery level as the remote host reports it (wire name "battery"):
// "level", a fraction from 0 to 1, or -1 for a level the device does not know, as the platform
// gives it. Any other value is dropped with a log line and the last charge stays.
//
//   auto sensor = std::make_shared<QLRemoteBatterySensor>();
//   service->registerSensor(sensor);
//   double charge = sensor->charge().get();   // -1 until the host reports a level
//
// `charge` guards itself.
#pragma once

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "legacy/engine/QLPBatterySensor.hpp"
#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLRemoteBatterySensor final : public QLAbstractRemoteSensor, public QLPBatterySensor {
 public:
  static constexpr const char* kRemoteKey = "battery";
  static constexpr double kUnknownLevel = -1;

  QLRemoteBatterySensor() : QLAbstractRemoteSensor(kRemoteKey) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  // Observable under "charge".
  QLObservableProperty<double>& charge() { return charge_; }
  double charge() const override { return charge_.get(); }
  QLObservableProperty<double>& chargeProperty() override { return charge_; }

 private:
  QLObservableProperty<double> charge_{"charge", kUnknownLevel};
};

}  // namespace zanthe
