/*
 * Feeds accelerometer samples to a motion sensor by hand and checks when it reports the device as
 * immobile. Most tests deliver through the fake accelerometer and then run the queue, since a
 * sample has no effect before that. The outcome depends on two things, the length of the sample in
 * g and the time since the last motion, so tests move the clock before they sample.
 */
#include "signal_processing/sensors/MotionSensor.hpp"

#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/FakeAccelerometer.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::ManualTime;
using testing_support::Recorder;

// Samples straight up the z axis: the length is the value in g.
class MotionSensorTest : public ::testing::Test {
 protected:
  MotionSensorTest() { motion->setIsEnabled(true); }

  // One sample `g` long, taken now; delivered through the graph queue.
  void sample(double g) {
    // Stamped with uptime, not a date: the sensor has to convert it before comparing it with the
    // time of the last motion.
    accel->deliver({{0, 0, g}, time.clock.uptime()});
    time.queue->runAll();
  }
  // One sample of exactly 1 g per second, with the clock moved first, so that six seconds give
  // samples at 1 to 6 s.
  void quietFor(double seconds) {
    for (double t = 0; t < seconds; t += 1) {
      time.clock.advance(1);
      sample(1.0);
    }
  }

  ManualTime time;
  std::shared_ptr<FakeAccelerometer> accel = std::make_shared<FakeAccelerometer>();
  std::shared_ptr<MotionSensor> motion = MotionSensor::create(time.timing(), accel);
  // Must follow `motion`, whose signal it subscribes to while being built.
  Recorder<bool> immobile{motion->isImmobile()};
};

// Only an excess over 1 g counts, not a deviation: 1.03 is motion, 1.02 is not, and neither are
// 0.9 or 0.0, though these are further from 1.
TEST_F(MotionSensorTest, MotionNeedsAnExcessOfThreeHundredthsOfG) {
  struct Case {
    double g;
    bool motion;
  } cases[] = {{1.05, true}, {1.03, true}, {1.02, false}, {0.9, false}, {0.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g);
    auto fresh = MotionSensor::create(time.timing(), std::make_shared<FakeAccelerometer>());
    // Ten seconds exceed the quiet limit, so a sample without motion gives true and one with
    // motion false. Without this step both would give false.
    time.clock.advance(10);  // long quiet since construction
    fresh->detectMotion({0, 0, c.g}, time.clock.now());
    EXPECT_EQ(fresh->isImmobile().lastValue(), !c.motion);
  }
  EXPECT_NEAR(scalar({0.6, 0.8, 0}), 1.0, 1e-12);
}

// After the motion, the samples at 1 to 4 s each fire false, the one at 5 s fires true, and the
// one at 6 s fires nothing: six samples, five values.
TEST_F(MotionSensorTest, ImmobilityFiresOnceAfterFiveQuietSeconds) {
  sample(1.05);
  EXPECT_THAT(immobile.take(), ElementsAre(false));
  quietFor(6);
  EXPECT_THAT(immobile.take(), ElementsAre(false, false, false, false, true));
  sample(1.05);  // motion after immobility: false at once
  EXPECT_THAT(immobile.take(), ElementsAre(false));
}

// The motion is dated to when the sample was taken, two seconds before now, not to when it was
// delivered.
TEST_F(MotionSensorTest, SampleTimesAreMappedOntoTheDateLine) {
  time.clock.advance(3);
  accel->deliver({{0, 0, 1.2}, time.clock.uptime() - 2});  // taken two seconds ago
  time.queue->runAll();
  EXPECT_EQ(motion->lastMotionDetectedAt(), time.clock.now().adding(-2));
}

// The constructor has already switched the sensor on, so the repeat here must not start the
// accelerometer again. Once stopped, the fake has no one to deliver to and returns false.
TEST_F(MotionSensorTest, SwitchingStartsAndStopsTheAccelerometerOnce) {
  LogCapture logs;
  motion->setIsEnabled(true);
  EXPECT_EQ(accel->startCount(), 1);
  EXPECT_EQ(accel->accelerometerUpdateInterval(), QLDefaultAccelerometerUpdateInterval);
  motion->setIsEnabled(false);
  motion->setIsEnabled(false);
  EXPECT_EQ(accel->stopCount(), 1);
  EXPECT_FALSE(accel->deliver({{0, 0, 2}, 0}));
  EXPECT_THAT(logs.messages(MotionSensor::kLogScope), ElementsAre("Motion sensor stopped"));
}

// The time of the last motion is kept while the sensor is off. Six seconds later the first quiet
// sample therefore reports immobility at once; a reset on switching on would make it wait five
// seconds more.
TEST_F(MotionSensorTest, LastMotionSurvivesSwitchingOff) {
  motion->setIsEnabled(false);
  time.clock.advance(6);
  motion->setIsEnabled(true);
  sample(1.0);
  EXPECT_THAT(immobile.take(), ElementsAre(true));
}

// An error fires nothing and does not end the updates: the next sample is handled as usual, and
// gives false because no quiet time has passed.
TEST_F(MotionSensorTest, ErrorsAreLoggedAndSkipped) {
  LogCapture logs;
  accel->deliverError(Error{"Accelerometer", 1, "unreadable"});
  time.queue->runAll();
  EXPECT_THAT(immobile.values, IsEmpty());
  EXPECT_THAT(logs.messages(MotionSensor::kLogScope),
              ElementsAre("Error while fetching motion data"));
  sample(1.0);  // keeps running
  EXPECT_THAT(immobile.take(), ElementsAre(false));
}

}  // namespace
}  // namespace zanthe
