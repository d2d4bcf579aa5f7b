/*
 * Validates the fields of a compass message and publishes them as one heading, so no heading mixes
 * fields of two messages.
 */
#include "legacy/engine/QLRemoteHeadingSensor.hpp"

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

void QLRemoteHeadingSensor::setValuesFromRemote(const nlohmann::json& values) {
  const auto magnetic = QLJsonFiniteNumber(values, "magneticHeading");
  const auto accuracy = QLJsonFiniteNumber(values, "headingAccuracy");
  // Empty both for an absent key and for a value that is not a finite number. The contains test
  // below tells them apart: a text value drops the message, a missing key passes.
  const auto trueHeading = QLJsonFiniteNumber(values, "trueHeading");
  const char* fault = nullptr;
  if (!magnetic || *magnetic < 0 || *magnetic >= 360) {
    fault = "magneticHeading missing or out of range";
  } else if (!accuracy || *accuracy < 0) {
    fault = "headingAccuracy missing or out of range";
  } else if (values.contains("trueHeading") && (!trueHeading || *trueHeading >= 360)) {
    fault = "trueHeading out of range";
  }
  if (fault != nullptr) {
    dropValues(fault, values);
    return;
  }
  heading_.set(Heading{.magneticHeading = *magnetic,
                       .trueHeading = trueHeading.value_or(-1),
                       .headingAccuracy = *accuracy,
                       .timestamp = clock_.now()});
}

}  // namespace zanthe
