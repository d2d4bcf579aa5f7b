#include "legacy/engine/QLAndroidLogFileActivitySensor.hpp"

#include <string>

#include <nlohmann/json.hpp>

namespace zanthe {

std::expected<std::vector<QLAndroidActivitySensorLogEntry>, Error>
QLAndroidActivitySensorLogEntry::parseLogFile(std::string_view text) {
  std::vector<QLAndroidActivitySensorLogEntry> entries;
  auto read =
      QLForEachSensorLogFileEntry(text, "activity",
                                  [&](std::size_t line, long long msOffset,
                                      const nlohmann::json& entry) -> std::expected<void, Error> {
                                    QLAndroidActivitySensorLogEntry parsed{.msOffset = msOffset};
                                    const std::pair<const char*, std::optional<bool>*> states[] = {
                                        {"isImmobile", &parsed.isImmobile},
                                        {"isWalking", &parsed.isWalking},
                                        {"isRunning", &parsed.isRunning},
                                    };
                                    for (const auto& [key, state] : states) {
                                      const auto found = entry.find(key);
                                      if (found == entry.end()) continue;
                                      if (!found->is_boolean()) {
                                        return std::unexpected(QLLogFilePlaybackError(
                                            line, std::string(key) + " is not a Boolean"));
                                      }
                                      *state = found->get<bool>();
                                    }
                                    entries.push_back(parsed);
                                    return {};
                                  });
  if (!read) return std::unexpected(read.error());
  return entries;
}

std::shared_ptr<QLAndroidLogFileActivitySensor> QLAndroidLogFileActivitySensor::create(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock) {
  return std::shared_ptr<QLAndroidLogFileActivitySensor>(
      new QLAndroidLogFileActivitySensor(std::move(schedule), clock));
}

QLAndroidLogFileActivitySensor::QLAndroidLogFileActivitySensor(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock)
    : QLAbstractAndroidLogFileSensor(std::move(schedule), clock, "Log file activity") {}

void QLAndroidLogFileActivitySensor::scheduleSensorLogFileEntries(
    const std::vector<QLAndroidActivitySensorLogEntry>& entries) {
  const Date start = clock().now();
  for (const auto& entry : entries) {
    scheduleEntry(start, entry.msOffset,
                  [this, entry](Date) { setSensorValuesWithLogEntry(entry); });
  }
}

void QLAndroidLogFileActivitySensor::setSensorValuesWithLogEntry(
    const QLAndroidActivitySensorLogEntry& entry) {
  Activity now = activity_.get();
  now.isImmobile = entry.isImmobile.value_or(now.isImmobile);
  now.isWalking = entry.isWalking.value_or(now.isWalking);
  now.isRunning = entry.isRunning.value_or(now.isRunning);
  activity_.set(now);
}

}  // namespace zanthe
