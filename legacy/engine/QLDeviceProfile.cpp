#include "legacy/engine/QLDeviceProfile.hpp"

#include <cstdint>
#include <limits>

namespace zanthe {

std::string_view toString(QLDeviceProfileKind kind) {
  switch (kind) {
    case QLDeviceProfileKind::remote:
      return "QLZantheDeviceProfileRemote";
    case QLDeviceProfileKind::remoteEnergyTest:
      return "QLZantheDeviceProfileRemoteEnergyTest";
    case QLDeviceProfileKind::normal:
      break;
  }
  return "QLZantheDeviceProfileNormal";
}

namespace {

std::string remoteHostName(const nlohmann::json& info) {
  if (info.is_object()) {
    auto host = info.find(QLDeviceProfile::kRemoteHostNameKey);
    if (host != info.end() && host->is_string()) return host->get<std::string>();
  }
  return QLDeviceProfile::kDefaultRemoteHostName;
}

int remotePort(const nlohmann::json& info) {
  if (info.is_object()) {
    auto port = info.find(QLDeviceProfile::kRemotePortKey);
    // A port is a whole number that fits one: anything else would connect somewhere unintended.
    if (port != info.end() && port->is_number_integer()) {
      const auto value = port->get<long long>();
      if (value > 0 && value <= std::numeric_limits<std::uint16_t>::max()) {
        return static_cast<int>(value);
      }
    }
  }
  return QLDeviceProfile::kDefaultRemotePort;
}

}  // namespace

QLDeviceProfile QLDeviceProfile::resolve(std::string_view identifier,
                                         const nlohmann::json& hostInfo, Settings settings) {
  for (auto kind : {QLDeviceProfileKind::normal, QLDeviceProfileKind::remote,
                    QLDeviceProfileKind::remoteEnergyTest}) {
    if (toString(kind) != identifier) continue;
    if (kind == QLDeviceProfileKind::normal) return QLDeviceProfile{};
    if (!settings.remoteProfilesEnabled) return QLDeviceProfile{.remoteRefused = true};
    return QLDeviceProfile{
        .kind = kind, .hostName = remoteHostName(hostInfo), .port = remotePort(hostInfo)};
  }
  throw QLDeviceUnknownProfileException();
}

}  // namespace zanthe
