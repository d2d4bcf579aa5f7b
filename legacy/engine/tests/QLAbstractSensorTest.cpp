#include "legacy/engine/QLAbstractSensor.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace zanthe {
namespace {

// Counts the starts and stops that change the sensor, as the platform sensors do their work.
class CountingSensor final : public QLAbstractSensor {
 public:
  CountingSensor() : QLAbstractSensor("CountingSensor") {}
  void startSensor() override {
    if (switchEnabled(true)) ++starts;
  }
  void stopSensor() override {
    if (switchEnabled(false)) ++stops;
  }
  int starts = 0;
  int stops = 0;
};

TEST(QLAbstractSensorTest, SwitchesAndTokensStartAndStopTheSensorOncePerChange) {
  enum class Op { enable, disable, require, release };
  struct Step {
    Op op;
    const char* token;
    bool enabled;
    int starts;
    int stops;
  };
  const Step steps[] = {
      {Op::enable, "", true, 1, 0},         {Op::enable, "", true, 1, 0},    // already on
      {Op::disable, "", false, 1, 1},       {Op::disable, "", false, 1, 1},  // already off
      {Op::require, "tracker", true, 2, 1}, {Op::require, "host", true, 2, 1},
      {Op::release, "tracker", true, 2, 1},  // the host still holds one
      {Op::release, "tracker", true, 2, 1},  // not held any more: nothing
      {Op::release, "host", false, 2, 2},
  };
  CountingSensor sensor;
  std::map<std::string, std::shared_ptr<QLRequirementToken>> tokens;
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(step.op) << " " << step.token);
    switch (step.op) {
      case Op::enable:
        sensor.setEnabled(true);
        break;
      case Op::disable:
        sensor.setEnabled(false);
        break;
      case Op::require:
        tokens[step.token] = sensor.access().requireEnablement();
        break;
      case Op::release:
        sensor.access().releaseRequirement(tokens[step.token]);
        break;
    }
    EXPECT_EQ(sensor.enabled(), step.enabled);
    EXPECT_EQ(sensor.starts, step.starts);
    EXPECT_EQ(sensor.stops, step.stops);
    EXPECT_EQ(sensor.description(),
              std::string("CountingSensor") + (step.enabled ? " (enabled)" : " (disabled)"));
  }
}

}  // namespace
}  // namespace zanthe
