#include "signal_processing/starvation/StarvationDetector.hpp"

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

ClosestFence fenceAt(double distance) {
  return ClosestFence{"fence-1", ClosestFence::FenceAccuracy::high, distance, 10.0};
}

class StarvationDetectorTest : public ::testing::Test {
 protected:
  StarvationDetectorTest() {
    context_.configure([](Configuration& c) { c.starvationDetectorEnabled = true; });
  }

  // Every run condition met.
  // Every run condition met, with a fence 1000 m away: 30 s of silence allowed.
  void run() {
    detector_->setIsRuleSetEmpty(false);
    detector_->setIsEnabled(true);
    detector_->setClosestFocusedFence(fenceAt(1000));
  }

  ScopedContext context_;
  ManualTime time_;
  std::shared_ptr<StarvationDetector> detector_ = StarvationDetector::create(time_.timing());
  Recorder<bool> starvation_{detector_->starvation()};
};

TEST_F(StarvationDetectorTest, StartsNotStarvedAndStopped) {
  EXPECT_EQ(detector_->starvation().lastValue(), false);
  EXPECT_FALSE(detector_->isRunning());
  EXPECT_EQ(detector_->timeAllowedInStarvation(), 30.0);
}

TEST_F(StarvationDetectorTest, RunsOnlyWhenEveryConditionHolds) {
  LogCapture capture;
  detector_->setIsEnabled(true);
  EXPECT_FALSE(detector_->isRunning());  // the rule set still counts as empty
  detector_->setProcessMode(LocationProcessMode::highFrequentUpdate);
  detector_->setIsRuleSetEmpty(false);
  EXPECT_FALSE(detector_->isRunning());
  detector_->setProcessMode(LocationProcessMode::continuousUpdate);
  EXPECT_TRUE(detector_->isRunning());
  detector_->setIsEnabled(false);
  EXPECT_FALSE(detector_->isRunning());
  EXPECT_THAT(starvation_.values, ElementsAre(false));  // the stop fires false
  detector_->setIsEnabled(true);
  context_->setTriggerEngine(TriggerEngine::native);
  detector_->setClosestFocusedFence(fenceAt(10));  // a changed input re-checks the engine
  EXPECT_FALSE(detector_->isRunning());
  EXPECT_THAT(capture.messages("StarvationDetector"),
              ElementsAre("Starvation Detector Started", "Starvation Detector Stopped",
                          "Starvation Detector Started", "Starvation Detector Stopped"));
}

TEST_F(StarvationDetectorTest, StoppingWhileStoppedFiresAndLogsNothing) {
  LogCapture capture;
  detector_->setIsEnabled(true);
  detector_->setIsEnabled(false);
  EXPECT_THAT(starvation_.values, IsEmpty());
  EXPECT_THAT(capture.messages("StarvationDetector"), IsEmpty());
}

TEST_F(StarvationDetectorTest, WithoutAKnownFenceSilenceIsAllowedIndefinitely) {
  detector_->setIsRuleSetEmpty(false);
  detector_->setIsEnabled(true);
  detector_->locationUpdated(time_.fix(80, 3600));
  time_.advance(10);
  EXPECT_THAT(starvation_.values, IsEmpty());
}

TEST_F(StarvationDetectorTest, NoLocationNoStarvation) {
  run();
  time_.advance(120);
  EXPECT_THAT(starvation_.values, IsEmpty());
}

// Closest fence 2000 m away when the fix arrived: 45 s of silence allowed. The fix turns stale
// between the checks at 45 s and 50 s; starvation is given up more than 20 s after it began (the
// give-up is checked before the age), and begins again at the next check.
TEST_F(StarvationDetectorTest, StarvesGivesUpAfterTwentySecondsAndStarvesAgain) {
  LogCapture capture;
  run();
  detector_->setClosestFocusedFence(fenceAt(2000));
  detector_->locationUpdated(time_.fix(80));  // too coarse to end anything
  EXPECT_DOUBLE_EQ(detector_->timeAllowedInStarvation(), 45.0);
  time_.advance(45);
  EXPECT_THAT(starvation_.values, IsEmpty());
  time_.advance(5);  // 50 s old
  EXPECT_THAT(starvation_.take(), ElementsAre(true));
  time_.advance(20);  // 20 s starved: not yet more than 20
  EXPECT_THAT(starvation_.values, IsEmpty());
  time_.advance(5);
  EXPECT_THAT(starvation_.take(), ElementsAre(false));
  EXPECT_FALSE(detector_->starvationStartTime());
  EXPECT_THAT(capture.messages("StarvationDetector"),
              ::testing::Contains("Starvation sets to false after not getting High Accuracy "
                                  "Locations within 20.0 seconds"));
  time_.advance(5);
  EXPECT_THAT(starvation_.take(), ElementsAre(true));
}

TEST_F(StarvationDetectorTest, FreshAccurateFixEndsStarvationCoarseOneDoesNot) {
  run();
  detector_->locationUpdated(time_.fix(80));
  time_.advance(35);
  ASSERT_THAT(starvation_.take(), ElementsAre(true));
  detector_->setClosestFocusedFence(fenceAt(4000));
  detector_->locationUpdated(time_.fix(80, 10));
  EXPECT_DOUBLE_EQ(detector_->timeAllowedInStarvation(), 30.0);  // kept while starved
  time_.advance(5);
  EXPECT_THAT(starvation_.values, IsEmpty());
  detector_->locationUpdated(time_.fix(30, 10));
  time_.advance(5);
  EXPECT_THAT(starvation_.take(), ElementsAre(false));
  EXPECT_FALSE(detector_->starvationStartTime());
  time_.advance(5);  // still fresh and accurate: false again; the graph passes only changes
  EXPECT_THAT(starvation_.take(), ElementsAre(false));
}

TEST_F(StarvationDetectorTest, TicksRunOnTheGraphQueue) {
  run();
  detector_->locationUpdated(time_.fix(80, 100));
  time_.timers.advance(5);
  EXPECT_THAT(starvation_.values, IsEmpty());
  EXPECT_EQ(time_.queue->pendingCount(), 1u);
  time_.queue->runAll();
  EXPECT_THAT(starvation_.values, ElementsAre(true));
}

TEST_F(StarvationDetectorTest, TickPostedBeforeAStopDoesNothing) {
  run();
  detector_->locationUpdated(time_.fix(80, 100));
  time_.timers.advance(5);
  detector_->setIsEnabled(false);
  starvation_.take();
  time_.queue->runAll();
  EXPECT_THAT(starvation_.values, IsEmpty());
}

TEST_F(StarvationDetectorTest, DestroyingTheDetectorStopsItsTimer) {
  run();
  detector_->locationUpdated(time_.fix(80, 100));
  detector_.reset();
  time_.advance(10);
  EXPECT_EQ(time_.timers.armedCount(), 0u);
}

}  // namespace
}  // namespace zanthe
