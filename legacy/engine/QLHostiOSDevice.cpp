#include "legacy/engine/QLHostiOSDevice.hpp"

#include <utility>

#include "core/context/ZantheSDKContext.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

namespace {

// The process-wide sensors live for the whole process; the device only refers to them.
template <typename T>
std::shared_ptr<T> unowned(T& object) {
  return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

}  // namespace

QLHostiOSDevice::QLHostiOSDevice(HostSensors sensors,
                                 std::shared_ptr<QLLocationManagerProxyDelegate> bridge)
    : QLiOSDevice(kKind, interfacesOf(sensors)),
      host_(std::move(sensors)),
      bridge_(std::move(bridge)) {}

std::shared_ptr<QLHostiOSDevice> QLHostiOSDevice::create(
    const std::shared_ptr<LocationManager>& manager, const Pieces& pieces) {
  HostSensors sensors{
      .location = std::make_shared<QLCoreLocationSensor>(manager, pieces.mainQueue),
      .heading = std::make_shared<QLCoreLocationHeadingSensor>(manager, pieces.mainQueue),
      .battery = pieces.battery,
      .beacon = std::make_shared<QLCoreLocationBeaconSensor>(manager, pieces.timers,
                                                             pieces.mainQueue, pieces.installRef),
      .regionMonitoring =
          std::make_shared<QLCoreLocationRegionMonitoringSensor>(manager, pieces.mainQueue),
      .accelerometer = pieces.accelerometer};
  auto bridge = std::make_shared<QLLocationManagerProxyDelegate>(
      manager, sensors.location, sensors.regionMonitoring, sensors.heading, sensors.beacon,
      pieces.mainQueue, pieces.installRef);
  manager->setDelegate(bridge);
  return std::make_shared<QLHostiOSDevice>(std::move(sensors), std::move(bridge));
}

std::shared_ptr<QLHostiOSDevice> QLHostiOSDevice::instance() {
  // Made once and never destroyed: the platform's callbacks may arrive until the process ends.
  static auto* device = [] {
    auto mainQueue = MainQueue::shared();
    std::shared_ptr<LocationManager> manager =
        LocationSimulator::create(TimerService::system(), mainQueue);
    auto made = create(
        manager,
        Pieces{.mainQueue = mainQueue,
               .timers = TimerService::system(),
               .installRef = [] { return ZantheSDKContext::shared()->installRef().toString(); },
               .battery = unowned(QLUIKitBatterySensor::instance()),
               .accelerometer = unowned(QLCMAccelerometerSensor::instance())});
    return new std::shared_ptr<QLHostiOSDevice>(std::move(made));
  }();
  return *device;
}

}  // namespace zanthe
