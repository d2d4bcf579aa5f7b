// QLAndroidLogFileiOSDevice: a device that plays recorded log files: positions and activity from
// their log-file sensors, under the task schedule's clock. It has no heading, battery, beacon,
// region or accelerometer sensor (those accessors return nullptr).
//
//   auto device = std::make_shared<QLAndroidLogFileiOSDevice>(schedule, clock);
//   device->logFileLocationSensor()->scheduleSensorLogFileEntries(*entries);
//
// No device profile names it: it is made by whoever plays the files (a test, a replay tool).
#pragma once

#include <memory>

#include "legacy/engine/QLAndroidLogFileActivitySensor.hpp"
#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"
#include "legacy/engine/QLiOSDevice.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

class QLAndroidLogFileiOSDevice final : public QLiOSDevice {
 public:
  static constexpr const char* kKind = "logFile";

  // `clock` must outlive the device.
  QLAndroidLogFileiOSDevice(const std::shared_ptr<QLTaskSchedule>& schedule, const Clock& clock);
  QLAndroidLogFileiOSDevice(std::shared_ptr<QLAndroidLogFileLocationSensor> location,
                            std::shared_ptr<QLAndroidLogFileActivitySensor> activity);

  const std::shared_ptr<QLAndroidLogFileLocationSensor>& logFileLocationSensor() const {
    return location_;
  }
  const std::shared_ptr<QLAndroidLogFileActivitySensor>& logFileActivitySensor() const {
    return activity_;
  }

 private:
  const std::shared_ptr<QLAndroidLogFileLocationSensor> location_;
  const std::shared_ptr<QLAndroidLogFileActivitySensor> activity_;
};

}  // namespace zanthe
