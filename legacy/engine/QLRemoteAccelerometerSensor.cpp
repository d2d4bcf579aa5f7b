/*
 * Turns one JSON message into one acceleration sample, checking all three axes before publishing,
 * so observers see a complete new sample or no change.
 */
#include "legacy/engine/QLRemoteAccelerometerSensor.hpp"

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

void QLRemoteAccelerometerSensor::setValuesFromRemote(const nlohmann::json& values) {
  const auto x = QLJsonFiniteNumber(values, "x");
  const auto y = QLJsonFiniteNumber(values, "y");
  const auto z = QLJsonFiniteNumber(values, "z");
  if (!x || !y || !z) {
    dropValues("x, y and z must be finite numbers", values);
    return;
  }
  acceleration_.set(QLAcceleration{*x, *y, *z});
}

}  // namespace zanthe
