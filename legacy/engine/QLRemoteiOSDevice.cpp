/*
 * Builds the seven remote sensors, hands their interfaces to the base device, then creates a link
 * to the host, registers the sensors with it and starts it. The constructors delegate in steps so
 * that one and the same sensor set reaches both the base class and `remote_`. The link runs until
 * the destructor stops it.
 */
#include "legacy/engine/QLRemoteiOSDevice.hpp"

#include <utility>

namespace zanthe {

namespace {

QLRemoteiOSDevice::RemoteSensors makeRemoteSensors(const Clock& clock) {
  return {.location = std::make_shared<QLRemoteLocationSensor>(clock),
          .heading = std::make_shared<QLRemoteHeadingSensor>(clock),
          .battery = std::make_shared<QLRemoteBatterySensor>(),
          .beacon = std::make_shared<QLRemoteBeaconSensor>(),
          .regionMonitoring = std::make_shared<QLRemoteRegionMonitoringSensor>(),
          .accelerometer = std::make_shared<QLRemoteAccelerometerSensor>(),
          .activity = std::make_shared<QLRemoteActivitySensor>()};
}

std::shared_ptr<QLRemoteSensorLink> makeLink(const std::string& hostName, int portNumber,
                                             const QLRemoteiOSDevice::Pieces& pieces) {
  // `create` returns nullptr only for the normal kind, so the fixed remote kind guarantees the
  // link that the constructor and destructor dereference.
  QLDeviceProfile profile{
      .kind = QLDeviceProfileKind::remote, .hostName = hostName, .port = portNumber};
  return QLRemoteSensorLink::create(profile, pieces.timers, pieces.sensorsQueue,
                                    pieces.connectQueue);
}

}  // namespace

QLRemoteiOSDevice::QLRemoteiOSDevice(const std::string& hostName, int portNumber,
                                     const Pieces& pieces)
    : QLRemoteiOSDevice(kKind, hostName, portNumber, pieces) {}

QLRemoteiOSDevice::QLRemoteiOSDevice(std::string_view kind, const std::string& hostName,
                                     int portNumber, const Pieces& pieces)
    : QLRemoteiOSDevice(kind, hostName, portNumber, pieces, makeRemoteSensors(pieces.clock)) {}

// The base class is initialised before the members, so `interfacesOf` reads the sensors before
// they are moved into `remote_`.
QLRemoteiOSDevice::QLRemoteiOSDevice(std::string_view kind, const std::string& hostName,
                                     int portNumber, const Pieces& pieces, RemoteSensors sensors)
    : QLiOSDevice(kind, interfacesOf(sensors)),
      hostName_(hostName),
      portNumber_(portNumber),
      remote_(std::move(sensors)),
      link_(makeLink(hostName, portNumber, pieces)) {
  for (const std::shared_ptr<QLPRemoteSensor>& sensor :
       std::vector<std::shared_ptr<QLPRemoteSensor>>{
           remote_.location, remote_.heading, remote_.battery, remote_.beacon,
           remote_.regionMonitoring, remote_.accelerometer, remote_.activity}) {
    link_->registerSensor(sensor);
  }
  // Started last, so the first connection already finds the sensors registered.
  link_->start();
}

QLRemoteiOSDevice::~QLRemoteiOSDevice() {
  // `link()` hands out shared ownership, so the link can outlive the device; the explicit stop
  // ends the connection even then.
  link_->stop();
}

}  // namespace zanthe
