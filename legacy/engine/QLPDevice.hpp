// QLPDevice: a device the framework can run on, whatever feeds its sensors.
//
//   std::shared_ptr<QLPDevice> device = QLDevice::currentDevice();
//   log(device->deviceKind());
#pragma once

#include <string_view>

namespace zanthe {

class QLPDevice {
 public:
  virtual ~QLPDevice() = default;
  // A short fixed name of the kind of device ("host", "remote", ...), for log lines.
  virtual std::string_view deviceKind() const = 0;
};

}  // namespace zanthe
