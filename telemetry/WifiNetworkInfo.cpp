#include "telemetry/WifiNetworkInfo.hpp"

namespace zanthe {

std::optional<WifiNetworkInfo> WifiNetworkInfo::current(const NetworkInfoSource& source) {
  auto ssid = getWiFiSsid(source);
  if (!ssid) return std::nullopt;
  return WifiNetworkInfo{std::move(*ssid)};
}

std::optional<std::string> WifiNetworkInfo::getWiFiSsid(const NetworkInfoSource& source) {
  const auto interfaces = source.supportedInterfaces();
  if (!interfaces) return std::nullopt;
  for (const std::string& name : *interfaces) {
    if (auto info = source.currentNetworkInfo(name)) return std::move(info->ssid);
  }
  return std::nullopt;
}

json::Value WifiNetworkInfo::encode() const {
  json::KeyedEncoder out;
  out.encode(kSsidKey, ssid);
  return std::move(out).value();
}

}  // namespace zanthe
