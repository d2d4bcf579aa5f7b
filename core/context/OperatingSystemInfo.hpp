// OperatingSystemInfo: the device's operating system by name and version, exactly as the device
// reports them (no trimming, no change of case).
//
//   OperatingSystemInfo os;                  // from Device::shared() now
//   os.encode();                             // {"name":"Debian GNU/Linux","version":"12"}
#pragma once

#include <string>

#include "platform/Json.hpp"

namespace zanthe {

struct OperatingSystemInfo {
  static constexpr const char* kNameKey = "name";
  static constexpr const char* kVersionKey = "version";

  std::string name;
  std::string version;

  // Asks Device::shared() for the system name, then its version.
  OperatingSystemInfo();
  OperatingSystemInfo(std::string name, std::string version);

  json::Value encode() const;

  bool operator==(const OperatingSystemInfo&) const = default;
};

}  // namespace zanthe
