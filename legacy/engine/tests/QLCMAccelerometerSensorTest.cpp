/*
 * Drives an accelerometer sensor through a fake accelerometer, a hand-stepped sensors queue and a
 * manual clock. Tokens held by clients decide whether the hardware runs and how often it samples.
 * Delivered samples go through the sensors queue before they show as acceleration, immobility and
 * movement, so the tests run that queue after a delivery and before they look.
 */
#include "legacy/engine/QLCMAccelerometerSensor.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testing/FakeAccelerometer.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

class QLCMAccelerometerSensorTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeAccelerometer> accelerometer = std::make_shared<FakeAccelerometer>();
  std::shared_ptr<ManualExecutor> sensors = std::make_shared<ManualExecutor>("sensors");
  ManualClock clock;
  // Built from the three members above, so it has to stay declared after them.
  QLCMAccelerometerSensor sensor{accelerometer, sensors, clock};
};

// The shortest interval among the held tokens wins and is then clamped to between 0.01 and 5
// seconds. With 60 s and 0.2 s held the result is 0.2; once the 0.2 s token is released, 60
// becomes 5. Releasing the last token stops the hardware but leaves the interval at 5.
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
  // Tokens are kept by name so that later steps can update or release them. Requiring a name again
  // replaces its released token.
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

  // An error neither clears the last sample nor notifies observers, so the count stays at 1.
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

// One sample, `after` seconds past the previous one, and the motion state it leaves.
struct MotionStep {
  double after;
  Acceleration sample;
  bool immobile;
  // Stays true after the first motion until the sensor is stopped and started again, even when the
  // device is immobile once more.
  bool moved;
};

// Immobility needs five seconds of quiet on the clock. The first run is 4.9 + 0.1 s; after the
// motion it restarts at the first still sample and needs 4.99 + 0.01 s more.
TEST_F(QLCMAccelerometerSensorTest, QuietSamplesForTheThresholdTimeMakeTheDeviceImmobile) {
  const Acceleration still{0.0, 0.6, 0.8};  // one g
  const MotionStep steps[] = {
      {0, still, false, false},
      {4.9, {0, 0, 1.02}, false, false},  // within 0.03 g of one g: still quiet
      {0.1, still, true, false},          // five seconds since the first quiet sample
      {1, {0, 0, 1.2}, false, true},      // motion ends immobility at once
      {0.5, {0, 0, 0.9}, false, true},    // below one g is motion too
      {1, still, false, true},            // the quiet time starts again
      {4.99, still, false, true},
      {0.01, still, true, true},
      {1, {NAN, 0, 1}, true, true},  // a sample with no magnitude is not judged
  };
  auto token = sensor.requireEnablement();
  std::vector<bool> published;
  auto observation =
      sensor.isImmobile().addObserver(false, [&](bool, bool now) { published.push_back(now); });
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "after " << step.after << " s, z " << step.sample.z);
    clock.advance(step.after);
    // The timestamp is 0 in every step, so the elapsed time can come only from the manual clock.
    accelerometer->deliver(AccelerometerData{.acceleration = step.sample, .timestamp = 0});
    sensors->runAll();
    EXPECT_EQ(sensor.isImmobile().get(), step.immobile);
    EXPECT_EQ(sensor.hasMoved(), step.moved);
  }
  // Observers hear each change once.
  EXPECT_EQ(published, (std::vector<bool>{true, false, true}));

  // Stopping and starting again forgets what was seen; thresholds are the sensor's to change.
  sensor.releaseRequirement(token);
  // Both thresholds are changed while no token is held, and the next run uses them.
  sensor.setNoMotionTimeThreshold(1);
  sensor.setAccelerationThreshold(0.5);
  token = sensor.requireEnablement();
  EXPECT_FALSE(sensor.isImmobile().get());
  EXPECT_FALSE(sensor.hasMoved());
  EXPECT_EQ(sensor.noMotionDetectedDate(), std::nullopt);
  // 1.4 g is 0.4 g away from one g, which is quiet under the new threshold of 0.5. The second
  // sample comes one second after the first and so meets the new time threshold; the last advance
  // has no sample after it.
  for (double z : {1.4, 1.4}) {
    accelerometer->deliver(AccelerometerData{.acceleration = {0, 0, z}, .timestamp = 0});
    sensors->runAll();
    clock.advance(1);
  }
  EXPECT_TRUE(sensor.isImmobile().get());
  EXPECT_FALSE(sensor.hasMoved());
  sensor.releaseRequirement(token);
}

}  // namespace
}  // namespace zanthe
