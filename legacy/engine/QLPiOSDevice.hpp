// QLPiOSDevice: a device the framework runs on on this platform, whatever feeds its sensors: the
// platform's own services, a remote host, or a recorded log file. It offers the sensors of
// QLPZantheDevice and nothing more; it names the kind of device that
// QLiOSDevice::currentiOSDevice() answers and that every device class derives from.
//
//   std::shared_ptr<QLPiOSDevice> device = QLiOSDevice::currentiOSDevice();
//   auto battery = device->batterySensor();   // nullptr when the device has none
#pragma once

#include "legacy/engine/QLPZantheDevice.hpp"

namespace zanthe {

class QLPiOSDevice : public QLPZantheDevice {};

}  // namespace zanthe
