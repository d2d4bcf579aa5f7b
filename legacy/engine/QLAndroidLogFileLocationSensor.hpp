// QLAndroidLogFileLocationSensor: replays the location entries of a recorded sensor log, so a
// recorded journey drives the engine as the device's location sensor would.
//
//   auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(text);   // or a typed error
//   auto sensor = QLAndroidLogFileLocationSensor::create(schedule, clock);
//   sensor->scheduleSensorLogFileEntries(*entries);   // entry k fires msOffset ms from now
//
// The log file is the JSON Lines format of QLAbstractAndroidLogFileSensor.hpp; a location entry
// reads, e.g.
//   {"msOffset": 1500, "type": "location", "latitude": 50.1, "longitude": 10.2, "accuracy": 12.5,
//    "altitude": 180, "speed": 1.4, "bearing": 90}
// "latitude" (-90…90), "longitude" (-180…180) and "accuracy" (finite, ≥ 0, metres) are required;
// "altitude", "speed" and "bearing" are optional. `location` is assigned on the schedule's
// fired-task queue.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "legacy/engine/QLAbstractAndroidLogFileSensor.hpp"
#include "legacy/engine/QLPLocationSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"
#include "platform/Location.hpp"

namespace zanthe {

struct QLAndroidLocationSensorLogEntry {
  static constexpr const char* kErrorDomain = kQLLogFilePlaybackErrorDomain;
  static constexpr int kErrorMalformedEntry = kQLLogFilePlaybackMalformedEntry;

  long long msOffset = 0;
  Location location;

  // The location entries of a log file in file order, or an error naming the first bad line.
  static std::expected<std::vector<QLAndroidLocationSensorLogEntry>, Error> parseLogFile(
      std::string_view text);
};

class QLAndroidLogFileLocationSensor final : public QLAbstractAndroidLogFileSensor,
                                             public QLPLocationSensor {
 public:
  // `clock` must outlive the sensor.
  static std::shared_ptr<QLAndroidLogFileLocationSensor> create(
      std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock);

  // Each entry becomes the sensor's location `msOffset` milliseconds from now, stamped with that
  // time.
  void scheduleSensorLogFileEntries(const std::vector<QLAndroidLocationSensorLogEntry>& entries);

  QLObservableProperty<std::optional<Location>>& location() override { return location_; }

 private:
  QLAndroidLogFileLocationSensor(std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock);

  QLObservableProperty<std::optional<Location>> location_{"location"};
};

}  // namespace zanthe
