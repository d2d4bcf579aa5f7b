// QLDevice: a device made of sensors given at construction, and the process-wide current device.
//
//   QLDevice::configureCurrentDevice({.profileIdentifier = "QLZantheDeviceProfileRemote",
//                                     .hostInfo = info, .settings = {.remoteProfilesEnabled =
//                                     true}});
//   auto device = QLDevice::currentDevice();   // made at the first call, then the same one
//
// The current device (QLiOSDevice::currentiOSDevice(), the same one) is made once, from the
// configuration in place at the first call to currentDevice(): "QLZantheDeviceProfileNormal"
// gives QLHostiOSDevice::instance(), the remote profiles a new QLRemoteiOSDevice or
// QLEnergyTestRemoteiOSDevice connected to the host information's "QLZantheDeviceRemoteHostName" /
// "QLZantheDeviceRemotePort" (QLDeviceProfile gives the defaults, and refuses a remote profile
// unless remote profiles are enabled). Any other identifier raises QLDeviceUnknownProfileException
// ("QLZantheDeviceUnknownProfileException"), and the next call tries again. A configuration given
// after the device was made has no effect.
//
// Tests make their own devices from their own sensors and use deviceForProfile (and QLDeviceSlot)
// with their own makers instead of the process-wide device.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLDeviceProfile.hpp"
#include "legacy/engine/QLPiOSDevice.hpp"

namespace zanthe {

class QLDevice : public QLPiOSDevice {
 public:
  static constexpr const char* kNormalProfile = "QLZantheDeviceProfileNormal";

  struct Sensors {
    std::shared_ptr<QLPLocationSensor> location;
    std::shared_ptr<QLPHeadingSensor> heading;
    std::shared_ptr<QLPBatterySensor> battery;
    std::shared_ptr<QLPBeaconSensor> beacon;
    std::shared_ptr<QLPRegionMonitoringSensor> regionMonitoring;
    std::shared_ptr<QLPAccelerometerSensor> accelerometer;
    std::shared_ptr<QLPActivitySensor> activity;
  };

  // What the current device is made from.
  struct Configuration {
    std::string profileIdentifier = kNormalProfile;
    nlohmann::json hostInfo;  // the host application's information dictionary
    QLDeviceProfile::Settings settings;
  };

  // How each kind of device is made for a resolved profile.
  struct Makers {
    std::function<std::shared_ptr<QLDevice>()> host;
    std::function<std::shared_ptr<QLDevice>(const std::string& hostName, int port)> remote;
    std::function<std::shared_ptr<QLDevice>(const std::string& hostName, int port)> energyTest;
  };

  QLDevice(std::string_view kind, Sensors sensors);

  std::string_view deviceKind() const final { return kind_; }
  std::shared_ptr<QLPLocationSensor> locationSensor() const final { return sensors_.location; }
  std::shared_ptr<QLPHeadingSensor> headingSensor() const final { return sensors_.heading; }
  std::shared_ptr<QLPBatterySensor> batterySensor() const final { return sensors_.battery; }
  std::shared_ptr<QLPBeaconSensor> beaconSensor() const final { return sensors_.beacon; }
  std::shared_ptr<QLPRegionMonitoringSensor> regionMonitoringSensor() const final {
    return sensors_.regionMonitoring;
  }
  std::shared_ptr<QLPAccelerometerSensor> accelerometerSensor() const final {
    return sensors_.accelerometer;
  }
  std::shared_ptr<QLPActivitySensor> activitySensor() const final { return sensors_.activity; }

  // The device a configuration names. Throws QLDeviceUnknownProfileException for an unknown
  // identifier.
  static std::shared_ptr<QLDevice> deviceForProfile(const Configuration& configuration,
                                                    const Makers& makers);

  // The process-wide device (see above).
  static std::shared_ptr<QLDevice> currentDevice();
  // Sets what the current device will be made from; false (and no effect) once it is made.
  static bool configureCurrentDevice(Configuration configuration);

 protected:
  // The interfaces of a device's own typed sensors (a struct with the same member names; one
  // without `activity` gives none).
  template <typename TypedSensors>
  static Sensors interfacesOf(const TypedSensors& typed) {
    Sensors sensors{.location = typed.location,
                    .heading = typed.heading,
                    .battery = typed.battery,
                    .beacon = typed.beacon,
                    .regionMonitoring = typed.regionMonitoring,
                    .accelerometer = typed.accelerometer};
    if constexpr (requires { typed.activity; }) sensors.activity = typed.activity;
    return sensors;
  }

 private:
  const std::string_view kind_;
  const Sensors sensors_;
};

}  // namespace zanthe
