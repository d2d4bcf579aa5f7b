/*
 * Validates a reported battery level and publishes it through the observable charge; a rejected
 * message returns before the charge is touched.
 */
#include "legacy/engine/QLRemoteBatterySensor.hpp"

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

void QLRemoteBatterySensor::setValuesFromRemote(const nlohmann::json& values) {
  const auto level = QLJsonFiniteNumber(values, "level");
  if (!level || !((*level >= 0 && *level <= 1) || *level == kUnknownLevel)) {
    dropValues("level missing or out of range", values);
    return;
  }
  charge_.set(*level);
}

}  // namespace zanthe
