// QLAndroidLogFileLocationSensor: replays the location entries of a recorded sensor log, so a
// recorded journey drives the engine as the device's location sensor would.
//
//   auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(text);   // or a typed error
//   auto sensor = QLAndroidLogFileLocationSensor::create(schedule, clock);
//   sensor->scheduleSensorLogFileEntries(*entries);   // entry k fires msOffset ms from now
//
// The log file is JSON Lines: one JSON object per line, blank lines ignored, e.g.
//   {"msOffset": 1500, "type": "location", "latitude": 50.1, "longitude": 10.2, "accuracy": 12.5,
//    "altitude": 180, "speed": 1.4, "bearing": 90}
// "msOffset" (milliseconds from the start of playback, a whole number ≥ 0), "type", "latitude"
// (-90…90), "longitude" (-180…180) and "accuracy" (finite, ≥ 0, metres) are required; "altitude",
// "speed" and "bearing" are optional. Entries of any other type are recorded for other sensors
// and skipped here. Playback runs once, on the task schedule given (its own, so it runs whatever
// the engine's schedule does). `mutex_` guards the pending entries; `location` is assigned on the
// schedule's fired-task queue.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "legacy/interfaces/QLObservableProperty.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"
#include "platform/Location.hpp"

namespace zanthe {

struct QLAndroidLocationSensorLogEntry {
  static constexpr const char* kErrorDomain = "QLLogFilePlayback";
  static constexpr int kErrorMalformedEntry = 1;

  long long msOffset = 0;
  Location location;

  // The location entries of a log file in file order, or an error naming the first bad line.
  static std::expected<std::vector<QLAndroidLocationSensorLogEntry>, Error> parseLogFile(
      std::string_view text);
};

class QLAndroidLogFileLocationSensor final
    : public std::enable_shared_from_this<QLAndroidLogFileLocationSensor> {
 public:
  // `clock` must outlive the sensor.
  static std::shared_ptr<QLAndroidLogFileLocationSensor> create(
      std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock);
  ~QLAndroidLogFileLocationSensor();

  // Each entry becomes the sensor's location `msOffset` milliseconds from now, stamped with that
  // time.
  void scheduleSensorLogFileEntries(const std::vector<QLAndroidLocationSensorLogEntry>& entries);
  std::size_t pendingEntryCount() const;
  // Cancels what has not played.
  void stopPlayback();

  QLObservableProperty<std::optional<Location>>& location() { return location_; }

 private:
  QLAndroidLogFileLocationSensor(std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock);
  void play(std::size_t id, const Location& fix);

  const std::shared_ptr<QLTaskSchedule> schedule_;
  const Clock& clock_;
  mutable std::mutex mutex_;  // guards pending_, nextId_
  std::vector<std::pair<std::size_t, QLTaskToken>> pending_;
  std::size_t nextId_ = 0;
  QLObservableProperty<std::optional<Location>> location_{"location"};
};

}  // namespace zanthe
