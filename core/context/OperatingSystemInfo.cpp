#include "core/context/OperatingSystemInfo.hpp"

#include <utility>

#include "platform/Device.hpp"

namespace zanthe {

OperatingSystemInfo::OperatingSystemInfo() {
  const auto device = Device::shared();
  name = device->systemName();
  version = device->systemVersion();
}

OperatingSystemInfo::OperatingSystemInfo(std::string systemName, std::string systemVersion)
    : name(std::move(systemName)), version(std::move(systemVersion)) {}

json::Value OperatingSystemInfo::encode() const {
  json::KeyedEncoder out;
  out.encode(kNameKey, name).encode(kVersionKey, version);
  return std::move(out).value();
}

}  // namespace zanthe
