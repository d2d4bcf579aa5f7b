// QLiOSDevice: the base of the devices of this platform (the host device, the remote devices, the
// log-file device) and the maker of the process-wide current device.
//
//   QLDevice::configureCurrentDevice({.profileIdentifier = "QLZantheDeviceProfileNormal"});
//   auto device = QLiOSDevice::currentiOSDevice();   // the same as QLDevice::currentDevice()
//
// currentiOSDevice() makes the device once, from the configuration in place at its first call
// (see QLDevice for the profiles); an unknown profile raises QLDeviceUnknownProfileException and
// the next call tries again. Thread-safe: the device slot guards the device.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "legacy/engine/QLDevice.hpp"

namespace zanthe {

class QLiOSDevice : public QLDevice {
 public:
  static std::shared_ptr<QLDevice> currentiOSDevice();

 protected:
  QLiOSDevice(std::string_view kind, Sensors sensors) : QLDevice(kind, std::move(sensors)) {}
};

}  // namespace zanthe
