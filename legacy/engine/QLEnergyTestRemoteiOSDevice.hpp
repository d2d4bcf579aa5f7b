// QLEnergyTestRemoteiOSDevice: the remote device used for energy tests, where a remote host
// replays the conditions of a measured run. It reads the same remote sensors as
// QLRemoteiOSDevice; only its kind differs, so energy figures can be told apart in the logs.
//
//   auto device = std::make_shared<QLEnergyTestRemoteiOSDevice>(host, port, pieces);
#pragma once

#include <string>

#include "legacy/engine/QLRemoteiOSDevice.hpp"

namespace zanthe {

class QLEnergyTestRemoteiOSDevice final : public QLRemoteiOSDevice {
 public:
  static constexpr const char* kKind = "remoteEnergyTest";

  QLEnergyTestRemoteiOSDevice(const std::string& hostName, int portNumber, const Pieces& pieces)
      : QLRemoteiOSDevice(kKind, hostName, portNumber, pieces) {}
};

}  // namespace zanthe
