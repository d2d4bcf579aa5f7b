/*
 * Checks battery state and level as read from a temporary directory shaped like the Linux power
 * supply class, with one subdirectory for each supply.
 */
#include "platform/Battery.hpp"

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

void writeSupply(const std::filesystem::path& root, const std::string& name,
                 const std::string& type, std::optional<std::string> status,
                 std::optional<std::string> capacity) {
  const auto dir = root / name;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "type") << type << "\n";
  // A missing optional leaves the file out altogether, which is a different case from a file with
  // unusable text.
  if (status) std::ofstream(dir / "status") << *status << "\n";
  if (capacity) std::ofstream(dir / "capacity") << *capacity << "\n";
}

TEST(PowerSupplyBatteryTest, ReadsStatusAndCapacityOfTheBattery) {
  struct Case {
    std::optional<std::string> status;
    std::optional<std::string> capacity;
    BatteryState state;
    float level;
  };
  // Unusable input gives unknown or -1: a capacity of 101 is out of range, "4x" is not wholly a
  // number, and "charging" fails because the status is matched with its case.
  const Case cases[] = {
      {"Charging", "40", BatteryState::charging, 0.4f},
      {"Full", "100", BatteryState::full, 1.0f},
      {"Discharging", "0", BatteryState::unplugged, 0.0f},
      {"Not charging", "80", BatteryState::unplugged, 0.8f},
      {"Unknown", "101", BatteryState::unknown, -1.0f},
      {std::nullopt, "4x", BatteryState::unknown, -1.0f},
      {"charging", std::nullopt, BatteryState::unknown, -1.0f},
  };
  for (const auto& c : cases) {
    TemporaryDirectory root;
    // The mains supply also claims to be charging, so a reader that ignored the type file would
    // report the wrong state for rows such as "Full".
    writeSupply(root.path(), "AC", "Mains", "Charging", std::nullopt);
    writeSupply(root.path(), "BAT0", "Battery", c.status, c.capacity);
    PowerSupplyBattery battery(root.path());
    EXPECT_EQ(battery.state(), c.state) << c.status.value_or("(none)");
    EXPECT_FLOAT_EQ(battery.level(), c.level) << c.capacity.value_or("(none)");
  }
}

TEST(PowerSupplyBatteryTest, NoBatteryIsUnknown) {
  TemporaryDirectory root;
  writeSupply(root.path(), "AC", "Mains", "Charging", "100");
  // Both a directory without a battery and a path that does not exist must give the same answer,
  // without an exception.
  for (const auto& path : {root.path(), root.path() / "missing"}) {
    PowerSupplyBattery battery(path);
    EXPECT_EQ(battery.state(), BatteryState::unknown);
    EXPECT_EQ(battery.level(), -1.0f);
  }
}

}  // namespace
}  // namespace zanthe
