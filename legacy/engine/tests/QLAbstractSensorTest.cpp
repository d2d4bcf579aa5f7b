#include "legacy/engine/QLAbstractSensor.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"
#include "legacy/engine/QLUIKitBatterySensor.hpp"
#include "interfaces/QLEnablementAccess.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

// Counts the starts and stops that change the sensor, as the platform sensors do their work. Its
// tokens come from QLEnablementAccess, as the region, beacon and battery sensors' do, so they
// switch the base's one flag.
class CountingSensor final : public QLAbstractSensor, public QLEnablementAccess {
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

// The platform sensors that others keep running by plain tokens: whoever holds one (the engine
// through `access`, a tracker through the sensor as a requisitionable, a direct switch) works on
// the same requirement and the same flag, so no holder can stop the sensor under another.
class QLAbstractSensorPlatformTest : public ::testing::Test {
 protected:
  struct Made {
    std::shared_ptr<void> owner;
    QLAbstractSensor* sensor;
    QLPRequisitionable* requisitionable;
    QLPRequisitionable* access;  // what the sensor's own type answers as its `access`
  };
  template <class S>
  static Made made(std::shared_ptr<S> s) {
    return {s, s.get(), s.get(), &s->access()};
  }
  std::vector<Made> sensors() {
    return {
        made(std::make_shared<QLCoreLocationRegionMonitoringSensor>(sim, mainQueue)),
        made(std::make_shared<QLCoreLocationBeaconSensor>(sim, timers, mainQueue,
                                                          [] { return "ref"; })),
        made(std::make_shared<QLUIKitBatterySensor>(
            battery, timers, sensorsQueue, [] { return std::string("ref"); },
            [](const std::string&) {})),
    };
  }

  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<ManualExecutor> sensorsQueue = std::make_shared<ManualExecutor>("sensors");
  std::shared_ptr<LocationAuthorization> authorization = std::make_shared<LocationAuthorization>();
  std::shared_ptr<LocationSimulator> sim =
      LocationSimulator::create(timers, mainQueue, authorization);
  std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
};

TEST_F(QLAbstractSensorPlatformTest, AccessTheSensorItselfAndSetEnabledShareOneRequirement) {
  for (const auto& [owner, sensor, requisitionable, access] : sensors()) {
    SCOPED_TRACE(sensor->name());
    EXPECT_FALSE(sensor->enabled());

    auto engine = access->requireEnablement();
    auto tracker = requisitionable->requireEnablement();
    EXPECT_TRUE(sensor->enabled());
    EXPECT_TRUE(requisitionable->hasRequirement(engine));
    EXPECT_TRUE(access->hasRequirement(tracker));

    requisitionable->releaseRequirement(engine);  // the tracker still holds the sensor
    EXPECT_FALSE(access->hasRequirement(engine));
    EXPECT_TRUE(sensor->enabled());
    EXPECT_EQ(sensor->description(), sensor->name() + " (enabled)");

    sensor->setEnabled(false);  // a direct switch is the same flag the tokens see
    EXPECT_FALSE(sensor->enabled());
    access->releaseRequirement(tracker);
    EXPECT_FALSE(sensor->enabled());
    EXPECT_FALSE(requisitionable->hasRequirement(tracker));

    auto again = requisitionable->requireEnablement();  // the first token starts it again
    EXPECT_TRUE(sensor->enabled());
    access->releaseRequirement(again);
    EXPECT_FALSE(sensor->enabled());
    mainQueue->runAll();
    sensorsQueue->runAll();
  }
}

}  // namespace
}  // namespace zanthe
