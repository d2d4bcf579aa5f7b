// QLRemoteLocationSensor: a location sensor whose fixes come from the remote host (wire name
// "location").
//
//   auto sensor = std::make_shared<QLRemoteLocationSensor>(clock);
//   service->registerSensor(sensor);
//   sensor->location().addObserver(false, handler);
//
// Values: "latitude" (-90…90), "longitude" (-180…180) and "accuracy" (finite, ≥ 0, metres) are
// required; "altitude", "speed" (≥ 0) and "course" (0…360) are optional. A fix is stamped with
// the clock's time when it arrives. Values outside those ranges are dropped with a log line and
// the previous location stays. `location` guards itself.
#pragma once

#include <optional>
#include <vector>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "legacy/engine/QLPLocationSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "platform/Clock.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLRemoteLocationSensor final : public QLAbstractRemoteSensor, public QLPLocationSensor {
 public:
  static constexpr const char* kRemoteKey = "location";

  // `clock` must outlive the sensor.
  explicit QLRemoteLocationSensor(const Clock& clock)
      : QLAbstractRemoteSensor(kRemoteKey), clock_(clock) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  // Tells the host the polygonal fences of the current zones (each its vertices in order), so it
  // can place its fixes around them; false when the link is down.
  bool startSensor(QLRemoteSensorDataService& service,
                   const std::vector<std::vector<LocationCoordinate2D>>& fences) const {
    return service.sendJsonObject(QLRemoteSensorMakeMessage_SetGeofences(*this, fences));
  }

  // Observable under "location"; empty until the first valid fix.
  QLObservableProperty<std::optional<Location>>& location() override { return location_; }

 private:
  const Clock& clock_;
  QLObservableProperty<std::optional<Location>> location_{"location"};
};

}  // namespace zanthe
