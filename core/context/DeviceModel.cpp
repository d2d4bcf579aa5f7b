#include "core/context/DeviceModel.hpp"

#include "platform/Device.hpp"

namespace zanthe {

std::string deviceModelName() {
  return Device::shared()->modelCode();
}

std::string modelNameFromMachineField(std::span<const char> field) {
  return Device::machineText(field);
}

}  // namespace zanthe
