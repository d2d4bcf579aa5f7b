#include "core/context/DeviceModel.hpp"

#include <sys/utsname.h>

namespace zanthe {

std::string deviceModelName() {
  struct utsname info {};
  // On failure the record stays all zeros, which gives the empty text.
  (void)uname(&info);
  return modelNameFromMachineField(std::span<const char>(info.machine));
}

std::string modelNameFromMachineField(std::span<const char> field) {
  std::string name;
  for (char byte : field) {
    if (byte != 0) name.push_back(byte);
  }
  return name;
}

}  // namespace zanthe
