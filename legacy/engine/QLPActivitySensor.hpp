// QLPActivitySensor: what the person carrying the device is doing, as the latest report says.
//
//   if (device->activitySensor() && device->activitySensor()->isWalking()) { ... }
#pragma once

namespace zanthe {

class QLPActivitySensor {
 public:
  virtual ~QLPActivitySensor() = default;
  virtual bool isImmobile() const = 0;
  virtual bool isWalking() const = 0;
  virtual bool isRunning() const = 0;
};

}  // namespace zanthe
