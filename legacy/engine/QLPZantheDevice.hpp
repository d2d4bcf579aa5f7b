// QLPZantheDevice: the sensors the engine reads. The platform's own sensors, those fed by a remote
// host and those played from recorded log files all look the same through these interfaces.
//
//   auto fixes = device->locationSensor()->location().addObserver(true, onFix);
//   if (auto activity = device->activitySensor()) { ... }   // a device may lack a sensor
//
// A device lacking a sensor returns nullptr for it; the set of sensors never changes after
// construction, so the accessors may be called from any thread.
#pragma once

#include <memory>

#include "legacy/engine/QLPAccelerometerSensor.hpp"
#include "legacy/engine/QLPActivitySensor.hpp"
#include "legacy/engine/QLPBatterySensor.hpp"
#include "legacy/engine/QLPDevice.hpp"
#include "legacy/engine/QLPHeadingSensor.hpp"
#include "legacy/engine/QLPLocationSensor.hpp"
#include "legacy/engine/QLPRegionMonitoringSensor.hpp"
#include "interfaces/QLPBeaconSensor.hpp"

namespace zanthe {

class QLPZantheDevice : public QLPDevice {
 public:
  virtual std::shared_ptr<QLPLocationSensor> locationSensor() const = 0;
  virtual std::shared_ptr<QLPHeadingSensor> headingSensor() const = 0;
  virtual std::shared_ptr<QLPBatterySensor> batterySensor() const = 0;
  virtual std::shared_ptr<QLPBeaconSensor> beaconSensor() const = 0;
  virtual std::shared_ptr<QLPRegionMonitoringSensor> regionMonitoringSensor() const = 0;
  virtual std::shared_ptr<QLPAccelerometerSensor> accelerometerSensor() const = 0;
  virtual std::shared_ptr<QLPActivitySensor> activitySensor() const = 0;
};

}  // namespace zanthe
