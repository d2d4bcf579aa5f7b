// QLAndroidLogFileActivitySensor: replays the activity entries of a recorded sensor log: whether
// the device was immobile, walking or running, as the recording device's motion sensor told.
//
//   auto entries = QLAndroidActivitySensorLogEntry::parseLogFile(text);   // or a typed error
//   auto sensor = QLAndroidLogFileActivitySensor::create(schedule, clock);
//   sensor->scheduleSensorLogFileEntries(*entries);
//
// The log file is the JSON Lines format of QLAbstractAndroidLogFileSensor.hpp; an activity entry
// reads, e.g.
//   {"msOffset": 60000, "type": "activity", "isImmobile": false, "isWalking": true}
// "isImmobile", "isWalking" and "isRunning" are optional Booleans: an absent one leaves that state
// as it was; one of another kind makes the line malformed. The states start false. `activity` is
// assigned on the schedule's fired-task queue. REQUIRES: that queue is serial (an entry reads the
// activity before it assigns it).
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "legacy/engine/QLAbstractAndroidLogFileSensor.hpp"
#include "legacy/engine/QLPActivitySensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"

namespace zanthe {

struct QLAndroidActivitySensorLogEntry {
  long long msOffset = 0;
  std::optional<bool> isImmobile;
  std::optional<bool> isWalking;
  std::optional<bool> isRunning;

  // The activity entries of a log file in file order, or an error naming the first bad line.
  static std::expected<std::vector<QLAndroidActivitySensorLogEntry>, Error> parseLogFile(
      std::string_view text);
};

class QLAndroidLogFileActivitySensor final : public QLAbstractAndroidLogFileSensor,
                                             public QLPActivitySensor {
 public:
  struct Activity {
    bool isImmobile = false;
    bool isWalking = false;
    bool isRunning = false;
    bool operator==(const Activity&) const = default;
  };

  // `clock` must outlive the sensor.
  static std::shared_ptr<QLAndroidLogFileActivitySensor> create(
      std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock);

  // Each entry changes the activity `msOffset` milliseconds from now.
  void scheduleSensorLogFileEntries(const std::vector<QLAndroidActivitySensorLogEntry>& entries);

  // Observable under "activity".
  QLObservableProperty<Activity>& activity() { return activity_; }
  bool isImmobile() const override { return activity_.get().isImmobile; }
  bool isWalking() const override { return activity_.get().isWalking; }
  bool isRunning() const override { return activity_.get().isRunning; }

 private:
  QLAndroidLogFileActivitySensor(std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock);
  // Takes the entry's values; runs on the fired-task queue only, so reading and assigning the
  // activity there is one step.
  void setSensorValuesWithLogEntry(const QLAndroidActivitySensorLogEntry& entry);

  QLObservableProperty<Activity> activity_{"activity"};
};

}  // namespace zanthe
