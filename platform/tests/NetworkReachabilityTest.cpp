/*
 * Checks which texts pass as host names and that create() accepts the same ones plus the empty
 * text, then reads the state of the machine the test runs on.
 */
#include "platform/NetworkReachability.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zanthe {
namespace {

TEST(NetworkReachabilityTest, RefusesTextThatIsNoHostName) {
  // The longest name accepted has 253 characters. The explicit length in the last case keeps the
  // zero byte inside the string.
  const struct {
    std::string host;
    bool accepted;
  } cases[] = {
      {"telemetry.example.com", true},
      {"localhost", true},
      {"", false},
      {"host/path", false},
      {"two words", false},
      {std::string(254, 'a'), false},
      {std::string(253, 'a'), true},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetworkReachability::isHostName(c.host), c.accepted) << c.host;
    // No name at all asks for the network in general.
    EXPECT_EQ(NetworkReachability::create(c.host).has_value(), c.accepted || c.host.empty())
        << c.host;
  }
}

TEST(NetworkReachabilityTest, LinuxMonitorReadsTheRoutingTables) {
  auto monitor = NetworkReachability::create();
  ASSERT_TRUE(monitor) << monitor.error().localizedDescription;
  const auto connection = (*monitor)->connection();
  // Which of the two it is depends on the machine, so both are accepted.
  EXPECT_TRUE(connection == ReachabilityConnection::none ||
              connection == ReachabilityConnection::wifi);
}

}  // namespace
}  // namespace zanthe
