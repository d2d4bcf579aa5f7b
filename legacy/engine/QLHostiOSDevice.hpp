// QLHostiOSDevice: the device whose sensors are the platform's own: location, heading, beacons
// and region monitoring through the platform location manager, the battery and the
// accelerometer. It has no activity sensor (activitySensor() is nullptr).
//
//   auto device = QLHostiOSDevice::create(locationManager, pieces);   // tests, or an engine
//   QLHostiOSDevice::instance();      // the process-wide one, on the default platform pieces
//
// create() also makes the bridge that routes the location manager's callbacks to the sensors
// and installs it as the manager's delegate (the device keeps it). A device made from sensors
// directly has no bridge: whoever made the sensors routes the callbacks, which is why the concrete
// sensors stay reachable (coreLocationSensor(), ...).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "legacy/engine/QLCMAccelerometerSensor.hpp"
#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"
#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "legacy/engine/QLLocationManagerProxyDelegate.hpp"
#include "legacy/engine/QLUIKitBatterySensor.hpp"
#include "legacy/engine/QLiOSDevice.hpp"
#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class QLHostiOSDevice final : public QLiOSDevice {
 public:
  static constexpr const char* kKind = "host";

  struct HostSensors {
    std::shared_ptr<QLCoreLocationSensor> location;
    std::shared_ptr<QLCoreLocationHeadingSensor> heading;
    std::shared_ptr<QLUIKitBatterySensor> battery;
    std::shared_ptr<QLCoreLocationBeaconSensor> beacon;
    std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionMonitoring;
    std::shared_ptr<QLCMAccelerometerSensor> accelerometer;
  };

  // What the location sensors are built on; the battery and accelerometer are given whole.
  struct Pieces {
    std::shared_ptr<Executor> mainQueue;
    TimerService& timers;  // must outlive the device
    std::function<std::string()> installRef;
    std::shared_ptr<QLUIKitBatterySensor> battery;
    std::shared_ptr<QLCMAccelerometerSensor> accelerometer;
  };

  // The process-wide host device: a location simulator on the system timers and the main
  // queue, the process-wide battery and accelerometer sensors.
  static std::shared_ptr<QLHostiOSDevice> instance();

  // The location, heading, beacon and region sensors on `locationManager`.
  static std::shared_ptr<QLHostiOSDevice> create(const std::shared_ptr<LocationManager>& manager,
                                                 const Pieces& pieces);

  explicit QLHostiOSDevice(HostSensors sensors,
                           std::shared_ptr<QLLocationManagerProxyDelegate> bridge = nullptr);

  const std::shared_ptr<QLCoreLocationSensor>& coreLocationSensor() const { return host_.location; }
  const std::shared_ptr<QLCoreLocationHeadingSensor>& coreLocationHeadingSensor() const {
    return host_.heading;
  }
  const std::shared_ptr<QLUIKitBatterySensor>& uiKitBatterySensor() const { return host_.battery; }
  const std::shared_ptr<QLCoreLocationBeaconSensor>& coreLocationBeaconSensor() const {
    return host_.beacon;
  }
  const std::shared_ptr<QLCoreLocationRegionMonitoringSensor>& coreLocationRegionSensor() const {
    return host_.regionMonitoring;
  }
  const std::shared_ptr<QLCMAccelerometerSensor>& cmAccelerometerSensor() const {
    return host_.accelerometer;
  }

  // The bridge create() installed (nullptr for a device made from sensors); the host's own
  // location delegate is set on it.
  const std::shared_ptr<QLLocationManagerProxyDelegate>& proxyDelegate() const { return bridge_; }

 private:
  const HostSensors host_;
  const std::shared_ptr<QLLocationManagerProxyDelegate> bridge_;
};

}  // namespace zanthe
