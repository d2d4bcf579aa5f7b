#include "legacy/engine/QLCMAccelerometerSensor.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testing/FakeAccelerometer.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

class QLCMAccelerometerSensorTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeAccelerometer> accelerometer = std::make_shared<FakeAccelerometer>();
  std::shared_ptr<ManualExecutor> sensors = std::make_shared<ManualExecutor>("sensors");
  QLCMAccelerometerSensor sensor{accelerometer, sensors};
};

TEST_F(QLCMAccelerometerSensorTest, IntervalTokensDriveTheSamplingWithinTheBounds) {
  enum class Op { require, update, release };
  struct Step {
    Op op;
    const char* token;
    double seconds;
    double interval;
    bool active;
  };
  const Step steps[] = {
      {Op::require, "keepAwake", 1.0, 1.0, true},
      {Op::require, "motion", 0.001, 0.01, true},  // below the shortest interval: clamped
      {Op::update, "motion", 0.2, 0.2, true},
      {Op::update, "keepAwake", 60, 0.2, true},
      {Op::release, "motion", 0, 5.0, true},  // the remaining 60 s, clamped to the longest
      {Op::release, "keepAwake", 0, 5.0, false},
      {Op::require, "motion", 0.05, 0.05, true},
  };
  std::map<std::string, std::shared_ptr<QLRequirementToken>> tokens;
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.token << " " << step.seconds);
    switch (step.op) {
      case Op::require:
        tokens[step.token] = sensor.requireWithInterval(step.seconds);
        break;
      case Op::update:
        sensor.updateRequirement(tokens[step.token], step.seconds);
        break;
      case Op::release:
        sensor.releaseRequirement(tokens[step.token]);
        break;
    }
    EXPECT_DOUBLE_EQ(sensor.targetInterval(), step.interval);
    EXPECT_DOUBLE_EQ(accelerometer->accelerometerUpdateInterval(), step.interval);
    EXPECT_EQ(accelerometer->isAccelerometerActive(), step.active);
    EXPECT_EQ(sensor.enabled(), step.active);
  }
}

TEST_F(QLCMAccelerometerSensorTest, SamplesArePublishedAndErrorsDropped) {
  auto token = sensor.requireEnablement();
  int changes = 0;
  auto observation =
      sensor.acceleration().addObserver(false, [&](const auto&, const auto&) { ++changes; });
  accelerometer->deliver(AccelerometerData{.acceleration = {0.0, 0.6, 0.8}, .timestamp = 1});
  sensors->runAll();
  ASSERT_TRUE(sensor.acceleration().get());
  EXPECT_DOUBLE_EQ(sensor.acceleration().get()->scalar(), 1.0);

  accelerometer->deliverError(Error{Accelerometer::kErrorDomain, 1, "read failed"});
  sensors->runAll();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(*sensor.acceleration().get(), (QLAcceleration{0.0, 0.6, 0.8}));

  sensor.releaseRequirement(token);
  accelerometer->deliver(AccelerometerData{.acceleration = {1, 0, 0}, .timestamp = 2});
  sensors->runAll();
  EXPECT_EQ(changes, 1);  // stopped: nothing more arrives
  sensor.acceleration().removeBlockKVObservation(observation);
}

}  // namespace
}  // namespace zanthe
