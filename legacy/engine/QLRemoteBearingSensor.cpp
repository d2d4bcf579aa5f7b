/*
 * Checks a reported bearing and publishes it to observers; both ends of the range pass, so 360 is
 * stored as 360, not folded to 0.
 */
#include "legacy/engine/QLRemoteBearingSensor.hpp"

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

void QLRemoteBearingSensor::setValuesFromRemote(const nlohmann::json& values) {
  const auto bearing = QLJsonFiniteNumber(values, "bearing");
  if (!bearing || *bearing < 0 || *bearing > 360) {
    dropValues("bearing missing or out of range", values);
    return;
  }
  bearing_.set(*bearing);
}

}  // namespace zanthe
