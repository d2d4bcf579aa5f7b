/*
 * Drives the suppressor with fence updates and manual time, then checks what it fires, what it
 * logs and which state it keeps. The fixture switches on both the feature and the node, so its
 * tests begin idle but ready to start. Activated values appear only once time has advanced and the
 * queue has run the tick. Tests that need another configuration or loop over cases build their own
 * context, clock and suppressor, so no state carries over.
 */
#include "signal_processing/suppression/NearGeoFenceSuppressor.hpp"

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::ManualTime;
using testing_support::Recorder;
using testing_support::ScopedContext;

// The 3000 matches the default accuracySuppressionMinAccuracy, which no test here edits.
const AccuracySuppression kOff{false, 3000};

// The default accuracy of 50 m is within the 100 m limit, so a test that passes only a distance
// gets a usable fix.
ClosestFence fence(double distance, double locationAccuracy = 50, std::string id = "fence-1") {
  return ClosestFence{std::move(id), ClosestFence::FenceAccuracy::high, distance, locationAccuracy};
}

class NearGeoFenceSuppressorTest : public ::testing::Test {
 protected:
  NearGeoFenceSuppressorTest() {
    // Runs after the suppressor member is built; the edit still counts because the suppressor
    // reads the configuration at each use.
    context_.configure([](Configuration& c) { c.accuracySuppressionEnabled = true; });
    suppressor_->setIsEnabled(true);
    // Enabling fires an inactive value; taking it here leaves the recorder empty for the test.
    suppressions_.take();
  }

  // Declaration order matters: the suppressor's constructor reads the shared context and takes its
  // timing from time_, and the recorder subscribes to the suppressor's signal.
  ScopedContext context_;
  ManualTime time_;
  std::shared_ptr<NearGeoFenceSuppressor> suppressor_ =
      NearGeoFenceSuppressor::create(time_.timing());
  Recorder<AccuracySuppression> suppressions_{suppressor_->nearFenceSuppression()};
};

TEST(NearGeoFenceSuppressorDefaultsTest, FeatureOffByDefaultOnlyFiresInactive) {
  ScopedContext context;
  ManualTime time;
  auto suppressor = NearGeoFenceSuppressor::create(time.timing());
  EXPECT_EQ(suppressor->nearFenceSuppression().lastValue(), kOff);
  Recorder<AccuracySuppression> fired(suppressor->nearFenceSuppression());
  suppressor->setIsEnabled(true);
  suppressor->setClosestFocusedFence(fence(150));
  time.advance(5);
  // One value comes from enabling and one from the fence update that the disabled feature turns
  // into a stop. The value fired at construction came before the recorder subscribed.
  EXPECT_THAT(fired.values, ElementsAre(kOff, kOff));
  EXPECT_FALSE(suppressor->isTimerRunning());
}

TEST_F(NearGeoFenceSuppressorTest, FirstActivatedValueComesWithTheFirstTick) {
  LogCapture capture;
  suppressor_->setClosestFocusedFence(fence(150));
  EXPECT_TRUE(suppressor_->isTimerRunning());
  EXPECT_THAT(suppressions_.values, IsEmpty());
  time_.advance(1);
  EXPECT_THAT(suppressions_.values, ElementsAre(AccuracySuppression{true, 5}));
  EXPECT_EQ(suppressor_->suppressionFenceID(), "fence-1");
  EXPECT_THAT(capture.messages("NearGeoFenceSuppressor"),
              ElementsAre("Near Geo Fence Suppressor Started"));
}

// Inside is 0 <= distance < the tracking threshold (200 m); a fix of 100 m or better is usable.
TEST(NearGeoFenceSuppressorEdgesTest, WhichUpdatesStartSuppression) {
  struct Case {
    double distance;
    double locationAccuracy;
    bool starts;
  } cases[] = {
      {0, 50, true},   {199.9, 50, true}, {200, 50, false},
      {-1, 50, false}, {150, 100, true},  {150, 100.5, false},
  };
  for (const auto& c : cases) {
    // A fresh context and suppressor for each case, so a timer armed by one case cannot decide the
    // next.
    ScopedContext context;
    context.configure([](Configuration& conf) { conf.accuracySuppressionEnabled = true; });
    ManualTime time;
    auto suppressor = NearGeoFenceSuppressor::create(time.timing());
    suppressor->setIsEnabled(true);
    suppressor->setClosestFocusedFence(fence(c.distance, c.locationAccuracy));
    EXPECT_EQ(suppressor->isTimerRunning(), c.starts) << c.distance << " " << c.locationAccuracy;
  }
}

// At 150 m the distance alone would start suppression, so the 120 m accuracy is what blocks it.
// That path returns before any stop, hence not even an inactive value is fired.
TEST_F(NearGeoFenceSuppressorTest, CoarseFixesTakeNoDecision) {
  suppressor_->setClosestFocusedFence(fence(150, 120));
  time_.advance(2);
  EXPECT_FALSE(suppressor_->isTimerRunning());
  EXPECT_THAT(suppressions_.values, IsEmpty());
}

// Fine for the grace period (at most 180 s), then 60 s coarse and 30 s fine, repeating.
TEST_F(NearGeoFenceSuppressorTest, PhasesAfterTheGracePeriod) {
  suppressor_->setClosestFocusedFence(fence(150));
  // Times sit at the phase edges: 239 s is 59 s past the grace period and still coarse, 240 s is
  // 60 s past and fine, and 270 s is 90 s past, where the cycle wraps to coarse. They must ascend,
  // because the loop advances by the difference.
  struct Case {
    double elapsed;
    double accuracy;
  } cases[] = {{1, 5}, {180, 5}, {181, 3000}, {239, 3000}, {240, 5}, {269, 5}, {270, 3000}};
  double now = 0;
  for (const auto& c : cases) {
    time_.advance(c.elapsed - now);
    now = c.elapsed;
    EXPECT_EQ(suppressions_.values.back(), (AccuracySuppression{true, c.accuracy})) << c.elapsed;
  }
}

TEST_F(NearGeoFenceSuppressorTest, FiveUpdatesOutsideWithFineAccuracyEndIt) {
  LogCapture capture;
  suppressor_->setClosestFocusedFence(fence(150));
  time_.advance(1);
  // Without this the request stays at its three-kilometre default, and each outside update would
  // reset the count instead of raising it.
  suppressor_->setRequestedAccuracy(5);
  for (int i = 0; i < 4; ++i) suppressor_->setClosestFocusedFence(fence(300));
  EXPECT_TRUE(suppressor_->isTimerRunning());
  EXPECT_EQ(suppressor_->unsuppressionDistanceToFenceUpdateCount(), 4);
  // Drops the activated value from the first tick, so the check below sees only what the fifth
  // update fires.
  suppressions_.take();
  suppressor_->setClosestFocusedFence(fence(300));
  EXPECT_FALSE(suppressor_->isTimerRunning());
  EXPECT_THAT(suppressions_.values, ElementsAre(kOff));
  EXPECT_THAT(
      capture.messages("NearGeoFenceSuppressor"),
      ElementsAre("Near Geo Fence Suppressor Started", "Near Geo Fence Suppressor Stopped"));
}

TEST_F(NearGeoFenceSuppressorTest, CoarseRequestOrInsideUpdateResetsTheCount) {
  suppressor_->setClosestFocusedFence(fence(150));
  time_.advance(1);
  suppressor_->setRequestedAccuracy(5);
  for (int i = 0; i < 3; ++i) suppressor_->setClosestFocusedFence(fence(300));
  // Setting the request only stores it; the count of 3 falls to 0 with the fence update that
  // follows.
  suppressor_->setRequestedAccuracy(3000);
  suppressor_->setClosestFocusedFence(fence(300));
  EXPECT_EQ(suppressor_->unsuppressionDistanceToFenceUpdateCount(), 0);
  suppressor_->setRequestedAccuracy(5);
  for (int i = 0; i < 4; ++i) suppressor_->setClosestFocusedFence(fence(300));
  suppressor_->setClosestFocusedFence(fence(100));
  EXPECT_EQ(suppressor_->unsuppressionDistanceToFenceUpdateCount(), 0);
  // Eight outside updates have arrived in total, but the resets kept the count from reaching five.
  EXPECT_TRUE(suppressor_->isTimerRunning());
}

TEST_F(NearGeoFenceSuppressorTest, ANewFenceWithFineAccuracyRestartsForIt) {
  suppressor_->setClosestFocusedFence(fence(150));
  time_.advance(1);
  // A fence change restarts suppression only while fine accuracy is requested; with a coarse
  // request the old fence id would stay.
  suppressor_->setRequestedAccuracy(5);
  time_.advance(10);
  suppressions_.take();
  suppressor_->setClosestFocusedFence(fence(100, 50, "fence-2"));
  EXPECT_THAT(suppressions_.values, ElementsAre(kOff));  // stopped for the old fence
  EXPECT_EQ(suppressor_->suppressionFenceID(), "fence-2");
  // The start time is the moment of the switch, not 11 s earlier, so the new fence gets a full
  // grace period.
  EXPECT_EQ(suppressor_->suppressionStartTime(), time_.clock.now());
  time_.advance(1);
  EXPECT_EQ(suppressions_.values.back(), (AccuracySuppression{true, 5}));
}

TEST_F(NearGeoFenceSuppressorTest, StopsOnEveryConditionThatEndsIt) {
  // Each `end` acts on a running suppression. The mode and enabled setters stop it directly, while
  // the engine and feature cases need another fence update, because those settings are read only
  // when one is evaluated.
  struct Case {
    const char* name;
    std::function<void(NearGeoFenceSuppressor&, ScopedContext&)> end;
  } cases[] = {
      {"mode leaves continuous",
       [](auto& s, auto&) { s.setProcessMode(LocationProcessMode::highFrequentUpdate); }},
      {"switched off", [](auto& s, auto&) { s.setIsEnabled(false); }},
      {"fence without id", [](auto& s, auto&) { s.setClosestFocusedFence(fence(150, 50, "")); }},
      {"native engine",
       [](auto& s, auto& c) {
         c->setTriggerEngine(TriggerEngine::native);
         s.setClosestFocusedFence(fence(150));
       }},
      {"feature switched off",
       [](auto& s, auto& c) {
         c.configure([](Configuration& conf) { conf.accuracySuppressionEnabled = false; });
         s.setClosestFocusedFence(fence(150));
       }},
  };
  for (const auto& c : cases) {
    ScopedContext context;
    context.configure([](Configuration& conf) { conf.accuracySuppressionEnabled = true; });
    ManualTime time;
    auto suppressor = NearGeoFenceSuppressor::create(time.timing());
    suppressor->setIsEnabled(true);
    suppressor->setClosestFocusedFence(fence(150));
    time.advance(1);
    // Guards against an empty pass: a suppressor that never started would also satisfy the checks
    // below.
    ASSERT_TRUE(suppressor->nearFenceSuppression().lastValue()->isActivated) << c.name;
    c.end(*suppressor, context);
    EXPECT_EQ(suppressor->nearFenceSuppression().lastValue(), kOff) << c.name;
    EXPECT_FALSE(suppressor->isTimerRunning()) << c.name;
    EXPECT_FALSE(suppressor->suppressionStartTime()) << c.name;
  }
}

// The feature is on and the fence is usable, so the update gets as far as the isEnabled_ check,
// which returns without firing.
TEST_F(NearGeoFenceSuppressorTest, DisabledNodeChangesNothing) {
  suppressor_->setIsEnabled(false);
  suppressions_.take();
  suppressor_->setClosestFocusedFence(fence(150));
  EXPECT_FALSE(suppressor_->isTimerRunning());
  EXPECT_THAT(suppressions_.values, IsEmpty());
}

// The fixture's suppressor is in continuous mode, so this is a real change and reaches the stop.
// No timer was armed, so no stopped line is logged.
TEST_F(NearGeoFenceSuppressorTest, StopWhenIdleFiresInactiveAgainAndLogsNothing) {
  LogCapture capture;
  suppressor_->setProcessMode(LocationProcessMode::lowFrequentUpdate);
  EXPECT_THAT(suppressions_.values, ElementsAre(kOff));
  EXPECT_THAT(capture.messages("NearGeoFenceSuppressor"), IsEmpty());
}

TEST_F(NearGeoFenceSuppressorTest, TicksRunOnTheGraphQueue) {
  suppressor_->setClosestFocusedFence(fence(150));
  // Advances the timers directly, because time_.advance() would also drain the queue and hide the
  // hop.
  time_.timers.advance(1);
  EXPECT_THAT(suppressions_.values, IsEmpty());
  time_.queue->runAll();
  EXPECT_EQ(suppressions_.values.size(), 1u);
}

}  // namespace
}  // namespace zanthe
