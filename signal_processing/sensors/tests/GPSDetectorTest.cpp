#include "signal_processing/sensors/GPSDetector.hpp"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ManualClock.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class GPSDetectorTest : public ::testing::Test {
 protected:
  GPSDetectorTest() {
    detector.isGPSRequestedButNotDetected().subscribe(
        owner, [this](const bool& v) { fired.push_back(v); });
    detector.setIsEnabled(true);
  }
  void fixAfter(double seconds, double accuracy) {
    clock.advance(seconds);
    detector.locationUpdated(Location{.horizontalAccuracy = accuracy, .timestamp = clock.now()});
  }

  ManualClock clock;
  GPSDetector detector{[this] { return clock.now(); }};
  SignalOwner owner;
  std::vector<bool> fired;
};

TEST_F(GPSDetectorTest, PoorFixesPastThirtySecondsFireTrueEachTime) {
  detector.setRequestedAccuracy(10);
  fixAfter(10, 65);
  fixAfter(10, 65);
  EXPECT_THAT(fired, IsEmpty());
  fixAfter(11, 65);
  fixAfter(1, 65);  // the wait is not restarted
  EXPECT_THAT(fired, ElementsAre(true, true));
}

TEST_F(GPSDetectorTest, ExactlyThirtySecondsIsNotYetTooLong) {
  detector.setRequestedAccuracy(30);  // 30 m counts as a GPS request
  fixAfter(30, 31);
  EXPECT_THAT(fired, IsEmpty());
}

TEST_F(GPSDetectorTest, GpsFixFiresFalseAndRestartsTheWait) {
  detector.setRequestedAccuracy(10);
  fixAfter(25, 30);  // 30 m is GPS
  fixAfter(25, 65);
  EXPECT_THAT(fired, ElementsAre(false));
  fixAfter(6, 65);
  EXPECT_THAT(fired, ElementsAre(false, true));
}

TEST_F(GPSDetectorTest, RequestChanges) {
  detector.setRequestedAccuracy(10);
  clock.advance(20);
  detector.setRequestedAccuracy(5);  // restarts the wait, fires nothing
  fixAfter(20, 65);
  EXPECT_THAT(fired, IsEmpty());
  detector.setRequestedAccuracy(100);  // coarse: ends the wait
  EXPECT_THAT(fired, ElementsAre(false));
  fixAfter(100, 65);
  fixAfter(100, 10);
  EXPECT_THAT(fired, ElementsAre(false));
}

TEST_F(GPSDetectorTest, DisablingFiresFalseAndIgnoresFixes) {
  detector.setRequestedAccuracy(10);
  detector.setIsEnabled(false);
  fixAfter(40, 65);
  detector.locationUpdated(std::nullopt);
  EXPECT_THAT(fired, ElementsAre(false));
}

TEST_F(GPSDetectorTest, NewDetectorRunsNoWaitUntilAGpsFix) {
  EXPECT_EQ(detector.isGPSRequestedButNotDetected().lastValue(), false);
  EXPECT_EQ(detector.requestedAccuracy(), 0);
  fixAfter(100, 65);
  EXPECT_THAT(fired, IsEmpty());
  fixAfter(1, 5);
  fixAfter(31, 65);
  EXPECT_THAT(fired, ElementsAre(false, true));
}

}  // namespace
}  // namespace zanthe
