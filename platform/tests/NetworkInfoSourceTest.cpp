/*
 * Checks that the Linux source reports no telephony, finds wireless interfaces by looking through
 * a folder tree, and gives nothing for names it cannot describe, with temporary folders standing
 * in for the system's tree in the listing test.
 */
#include "platform/NetworkInfoSource.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

TEST(LinuxNetworkInfoSourceTest, HasNoTelephony) {
  const LinuxNetworkInfoSource source;
  EXPECT_FALSE(source.subscriberCellularProvider().has_value());
  EXPECT_FALSE(source.currentRadioAccessTechnology().has_value());
}

TEST(LinuxNetworkInfoSourceTest, ListsOnlyWirelessInterfacesInNameOrder) {
  TemporaryDirectory root;
  // A "wireless" subfolder marks an interface as wireless. The folders are made out of name order,
  // so the order expected below has to come from sorting.
  std::filesystem::create_directories(root.path() / "wlp3s0" / "wireless");
  std::filesystem::create_directories(root.path() / "eth0");
  std::filesystem::create_directories(root.path() / "wlan0" / "wireless");
  const LinuxNetworkInfoSource source(root.path());
  EXPECT_THAT(source.supportedInterfaces().value(), ::testing::ElementsAre("wlan0", "wlp3s0"));

  TemporaryDirectory wired;
  std::filesystem::create_directories(wired.path() / "eth0");
  // No wireless interface gives an empty optional, not an empty list.
  EXPECT_FALSE(LinuxNetworkInfoSource(wired.path()).supportedInterfaces().has_value());
  EXPECT_FALSE(LinuxNetworkInfoSource(wired.path() / "missing").supportedInterfaces().has_value());
}

TEST(LinuxNetworkInfoSourceTest, AnInterfaceTheDriverDoesNotDescribeGivesNothing) {
  const LinuxNetworkInfoSource source;
  for (const char* name : {"", "lo", "no-such-interface", "a-name-longer-than-ifnamsiz"}) {
    EXPECT_FALSE(source.currentNetworkInfo(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace zanthe
