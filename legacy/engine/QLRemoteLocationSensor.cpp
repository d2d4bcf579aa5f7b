/*
 * Builds one location fix from a remote message and publishes it whole. The numbers are all read
 * first, then tested in a fixed order; the first that fails is named in the log and drops the
 * message.
 */
#include "legacy/engine/QLRemoteLocationSensor.hpp"

#include <cmath>

#include <fmt/format.h>

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

void QLRemoteLocationSensor::setValuesFromRemote(const nlohmann::json& values) {
  const auto latitude = QLJsonFiniteNumber(values, "latitude");
  const auto longitude = QLJsonFiniteNumber(values, "longitude");
  const auto accuracy = QLJsonFiniteNumber(values, "accuracy");
  const auto altitude = QLJsonFiniteNumber(values, "altitude");
  const auto speed = QLJsonFiniteNumber(values, "speed");
  const auto course = QLJsonFiniteNumber(values, "course");
  // Optional fields are tested only if their key is present, but a bad one still costs the whole
  // fix: a speed of -1 discards good coordinates too.
  const char* fault = nullptr;
  if (!latitude || std::abs(*latitude) > 90) {
    fault = "latitude";
  } else if (!longitude || std::abs(*longitude) > 180) {
    fault = "longitude";
  } else if (!accuracy || *accuracy < 0) {
    fault = "accuracy";
  } else if (values.contains("altitude") && !altitude) {
    fault = "altitude";
  } else if (values.contains("speed") && (!speed || *speed < 0)) {
    fault = "speed";
  } else if (values.contains("course") && (!course || *course < 0 || *course > 360)) {
    fault = "course";
  }
  if (fault != nullptr) {
    dropValues(fmt::format("{} missing or out of range", fault), values);
    return;
  }
  Location fix{.coordinate = {*latitude, *longitude},
               .horizontalAccuracy = *accuracy,
               .timestamp = clock_.now()};
  // The two vertical fields are set together; without an altitude both keep the defaults of
  // Location.
  if (altitude) {
    fix.altitude = *altitude;
    fix.verticalAccuracy = 0;
  }
  if (speed) fix.speed = *speed;
  if (course) fix.course = *course;
  location_.set(fix);
}

}  // namespace zanthe
