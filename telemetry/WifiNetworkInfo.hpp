// WifiNetworkInfo: the Wi-Fi network the device is joined to, by SSID exactly as the system gives
// it (an empty SSID stays empty).
//
//   if (auto wifi = WifiNetworkInfo::current(*NetworkInfoSource::shared())) wifi->encode();
//   // {"ssid":"Office"}
#pragma once

#include <optional>
#include <string>

#include "platform/Json.hpp"
#include "platform/NetworkInfoSource.hpp"

namespace zanthe {

struct WifiNetworkInfo {
  static constexpr const char* kSsidKey = "ssid";

  std::string ssid;

  // Nothing when `getWiFiSsid` gives nothing.
  static std::optional<WifiNetworkInfo> current(const NetworkInfoSource& source);
  // Walks the supported interfaces in the system's order and takes the first that describes a
  // network; that description's SSID is the answer, or nothing when it has none (later
  // interfaces are not asked). Nothing without interfaces or without any description.
  static std::optional<std::string> getWiFiSsid(const NetworkInfoSource& source);

  json::Value encode() const;

  bool operator==(const WifiNetworkInfo&) const = default;
};

}  // namespace zanthe
