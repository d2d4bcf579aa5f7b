#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

std::expected<std::vector<QLAndroidLocationSensorLogEntry>, Error>
QLAndroidLocationSensorLogEntry::parseLogFile(std::string_view text) {
  std::vector<QLAndroidLocationSensorLogEntry> entries;
  auto read = QLForEachSensorLogFileEntry(
      text, "location",
      [&](std::size_t line, long long msOffset,
          const nlohmann::json& entry) -> std::expected<void, Error> {
        const auto latitude = QLJsonFiniteNumber(entry, "latitude");
        const auto longitude = QLJsonFiniteNumber(entry, "longitude");
        const auto accuracy = QLJsonFiniteNumber(entry, "accuracy");
        if (!latitude || std::abs(*latitude) > 90 || !longitude || std::abs(*longitude) > 180) {
          return std::unexpected(
              QLLogFilePlaybackError(line, "coordinate missing or out of range"));
        }
        if (!accuracy || *accuracy < 0) {
          return std::unexpected(QLLogFilePlaybackError(line, "accuracy missing or negative"));
        }
        Location fix{.coordinate = {*latitude, *longitude}, .horizontalAccuracy = *accuracy};
        if (auto altitude = QLJsonFiniteNumber(entry, "altitude")) {
          fix.altitude = *altitude;
          fix.verticalAccuracy = 0;
        }
        if (auto speed = QLJsonFiniteNumber(entry, "speed"); speed && *speed >= 0) {
          fix.speed = *speed;
        }
        if (auto bearing = QLJsonFiniteNumber(entry, "bearing"); bearing && *bearing >= 0) {
          fix.course = *bearing;
        }
        entries.push_back({msOffset, fix});
        return {};
      });
  if (!read) return std::unexpected(read.error());
  return entries;
}

std::shared_ptr<QLAndroidLogFileLocationSensor> QLAndroidLogFileLocationSensor::create(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock) {
  return std::shared_ptr<QLAndroidLogFileLocationSensor>(
      new QLAndroidLogFileLocationSensor(std::move(schedule), clock));
}

QLAndroidLogFileLocationSensor::QLAndroidLogFileLocationSensor(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock)
    : QLAbstractAndroidLogFileSensor(std::move(schedule), clock, "Log file location") {}

void QLAndroidLogFileLocationSensor::scheduleSensorLogFileEntries(
    const std::vector<QLAndroidLocationSensorLogEntry>& entries) {
  const Date start = clock().now();
  for (const auto& entry : entries) {
    scheduleEntry(start, entry.msOffset, [this, fix = entry.location](Date at) mutable {
      fix.timestamp = at;
      location_.set(fix);
    });
  }
}

}  // namespace zanthe
