// QLDeviceProfile: which set of sensors the engine reads, chosen from the device profile
// identifier: the phone's own ("QLZantheDeviceProfileNormal"), or sensors fed over the network by
// a remote host for testing ("QLZantheDeviceProfileRemote",
// "QLZantheDeviceProfileRemoteEnergyTest").
//
//   QLDeviceProfile profile = QLDeviceProfile::resolve(identifier, hostInfo, settings);
//   if (profile.kind == QLDeviceProfileKind::remote) connect(profile.hostName, profile.port);
//
// A remote profile makes a network peer the source of every position, so it is honoured only when
// `remoteProfilesEnabled` is set; otherwise the normal profile is used and `remoteRefused` tells
// so. The remote peer is the host information's string "QLZantheDeviceRemoteHostName" (default
// "127.0.0.1") and number "QLZantheDeviceRemotePort" (default 6868; a port given in any other form,
// a string included, is not used). Any other identifier is misuse: QLDeviceUnknownProfileException.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zanthe {

enum class QLDeviceProfileKind { normal, remote, remoteEnergyTest };

// The profile identifier of each kind.
std::string_view toString(QLDeviceProfileKind kind);

// Raised for an identifier that names no profile; its reason is empty.
class QLDeviceUnknownProfileException : public std::logic_error {
 public:
  static constexpr const char* kName = "QLZantheDeviceUnknownProfileException";
  QLDeviceUnknownProfileException() : std::logic_error(kName) {}
  const char* name() const noexcept { return kName; }
  const char* reason() const noexcept { return ""; }
};

struct QLDeviceProfile {
  static constexpr const char* kRemoteHostNameKey = "QLZantheDeviceRemoteHostName";
  static constexpr const char* kRemotePortKey = "QLZantheDeviceRemotePort";
  static constexpr const char* kDefaultRemoteHostName = "127.0.0.1";
  static constexpr int kDefaultRemotePort = 6868;

  struct Settings {
    bool remoteProfilesEnabled = false;
  };

  QLDeviceProfileKind kind = QLDeviceProfileKind::normal;
  std::string hostName;  // remote kinds only
  int port = 0;          // remote kinds only
  bool remoteRefused = false;

  // `hostInfo` is the host application's information dictionary (any JSON; non-objects count
  // as empty).
  static QLDeviceProfile resolve(std::string_view identifier, const nlohmann::json& hostInfo,
                                 Settings settings);
};

}  // namespace zanthe
