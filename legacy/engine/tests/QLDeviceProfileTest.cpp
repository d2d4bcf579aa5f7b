/*
 * Resolves a profile identifier, the host's JSON settings and the remote switch into a device kind
 * with a host name and port. A known identifier gives a result even if the JSON is unusable,
 * because defaults fill in. An unknown identifier raises an exception instead.
 */
#include "legacy/engine/QLDeviceProfile.hpp"

#include <gtest/gtest.h>

namespace zanthe {
namespace {

TEST(QLDeviceProfileTest, IdentifierAndHostInformationGiveTheProfile) {
  using Kind = QLDeviceProfileKind;
  struct Case {
    const char* name;
    const char* identifier;
    const char* hostInfo;
    bool remoteEnabled;
    Kind kind;
    const char* host;
    int port;
    bool refused;
  };
  // Host name and port fall back separately: the energy test keeps port 7001 with the default
  // host. A port given as a string, with a fraction or as 70000, beyond the 16-bit range, becomes
  // 6868.
  const Case cases[] = {
      {"normal", "QLZantheDeviceProfileNormal", "{}", false, Kind::normal, "", 0, false},
      {"remote, defaults", "QLZantheDeviceProfileRemote", "{}", true, Kind::remote, "127.0.0.1",
       6868, false},
      {"remote, configured", "QLZantheDeviceProfileRemote",
       R"({"QLZantheDeviceRemoteHostName":"10.0.0.7","QLZantheDeviceRemotePort":7000})", true,
       Kind::remote, "10.0.0.7", 7000, false},
      {"energy test", "QLZantheDeviceProfileRemoteEnergyTest",
       R"({"QLZantheDeviceRemotePort":7001})", true, Kind::remoteEnergyTest, "127.0.0.1", 7001,
       false},
      {"port as a string", "QLZantheDeviceProfileRemote", R"({"QLZantheDeviceRemotePort":"7000"})",
       true, Kind::remote, "127.0.0.1", 6868, false},
      {"host not a string", "QLZantheDeviceProfileRemote",
       R"({"QLZantheDeviceRemoteHostName":5,"QLZantheDeviceRemotePort":70000})", true, Kind::remote,
       "127.0.0.1", 6868, false},
      {"fractional port", "QLZantheDeviceProfileRemote", R"({"QLZantheDeviceRemotePort":7000.5})",
       true, Kind::remote, "127.0.0.1", 6868, false},
      {"information not an object", "QLZantheDeviceProfileRemote", "[1]", true, Kind::remote,
       "127.0.0.1", 6868, false},
      {"remote not enabled", "QLZantheDeviceProfileRemote", "{}", false, Kind::normal, "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto profile = QLDeviceProfile::resolve(c.identifier, nlohmann::json::parse(c.hostInfo),
                                                  {.remoteProfilesEnabled = c.remoteEnabled});
    EXPECT_EQ(profile.kind, c.kind);
    EXPECT_EQ(profile.hostName, c.host);
    EXPECT_EQ(profile.port, c.port);
    // A remote profile that is not enabled does not throw. It resolves to the normal kind with no
    // host and port 0, and this flag alone tells it from a profile that was normal from the start.
    EXPECT_EQ(profile.remoteRefused, c.refused);
  }
}

TEST(QLDeviceProfileTest, UnknownIdentifierIsMisuse) {
  // The last identifier differs from a known one only in its letter case, so the match is
  // case-sensitive.
  for (const char* identifier :
       {"", "QLZantheDeviceProfileLogFile", "qlzanthedeviceprofilenormal"}) {
    SCOPED_TRACE(identifier);
    try {
      QLDeviceProfile::resolve(identifier, nlohmann::json::object(),
                               {.remoteProfilesEnabled = true});
      // Reached only if resolve() returned; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const QLDeviceUnknownProfileException& e) {
      EXPECT_STREQ(e.name(), "QLZantheDeviceUnknownProfileException");
      EXPECT_STREQ(e.reason(), "");
    }
  }
}

}  // namespace
}  // namespace zanthe
