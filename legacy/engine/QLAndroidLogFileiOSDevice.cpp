#include "legacy/engine/QLAndroidLogFileiOSDevice.hpp"

#include <utility>

namespace zanthe {

QLAndroidLogFileiOSDevice::QLAndroidLogFileiOSDevice(
    const std::shared_ptr<QLTaskSchedule>& schedule, const Clock& clock)
    : QLAndroidLogFileiOSDevice(QLAndroidLogFileLocationSensor::create(schedule, clock),
                                QLAndroidLogFileActivitySensor::create(schedule, clock)) {}

QLAndroidLogFileiOSDevice::QLAndroidLogFileiOSDevice(
    std::shared_ptr<QLAndroidLogFileLocationSensor> location,
    std::shared_ptr<QLAndroidLogFileActivitySensor> activity)
    : QLiOSDevice(kKind, Sensors{.location = location, .activity = activity}),
      location_(std::move(location)),
      activity_(std::move(activity)) {}

}  // namespace zanthe
