// QLRemoteHeadingSensor: the compass heading as the remote host reports it (wire name "heading"):
// "magneticHeading" (degrees, 0 up to but not including 360) and "headingAccuracy" (finite,
// ≥ 0, degrees) are required; "trueHeading" is optional (0…<360, or negative for unknown, which is
// also what its absence gives). A heading is stamped with the clock's time when it arrives. A
// message with a value outside those ranges is dropped with a log line and the last heading
// stays; a negative accuracy, which the platform uses for an invalid heading, counts as outside.
//
//   auto sensor = std::make_shared<QLRemoteHeadingSensor>(clock);
//   service->registerSensor(sensor);
//   sensor->heading().addObserver(false, handler);
//
// `heading` guards itself.
#pragma once

#include <optional>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "legacy/engine/QLPHeadingSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "platform/Clock.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLRemoteHeadingSensor final : public QLAbstractRemoteSensor, public QLPHeadingSensor {
 public:
  static constexpr const char* kRemoteKey = "heading";

  // `clock` must outlive the sensor.
  explicit QLRemoteHeadingSensor(const Clock& clock)
      : QLAbstractRemoteSensor(kRemoteKey), clock_(clock) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  // Observable under "heading"; empty until the first valid heading.
  QLObservableProperty<std::optional<Heading>>& heading() override { return heading_; }

 private:
  const Clock& clock_;
  QLObservableProperty<std::optional<Heading>> heading_{"heading"};
};

}  // namespace zanthe
