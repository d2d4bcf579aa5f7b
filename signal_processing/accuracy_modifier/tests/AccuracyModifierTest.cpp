/*
 * Drives an AccuracyModifier through its setters inside a scoped SDK context and checks the
 * accuracies and motion demands it fires. The fixture records both outputs, while tests that need
 * just the latest accuracy read the value the signal keeps. Unless a test configures otherwise,
 * the expected numbers rest on a tracking threshold of 200 m and a distance coefficient of 0.9.
 */
#include "signal_processing/accuracy_modifier/AccuracyModifier.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::Recorder;
using testing_support::ScopedContext;
using Accuracy = ClosestFence::FenceAccuracy;

// Only the distance and the accuracy class vary between tests; the modifier's decisions read
// neither the identifier nor the last field.
ClosestFence fenceAt(double distance, Accuracy accuracy) {
  return ClosestFence{"fence-1", accuracy, distance, 10.0};
}

class AccuracyModifierTest : public ::testing::Test {
 protected:
  // Declaration order matters: the context is in place before the modifier exists, and the
  // recorders need the modifier's signals. Destruction runs in reverse, so the recorders go before
  // the signals they listen to.
  ScopedContext context_;
  AccuracyModifier modifier_;
  Recorder<double> accuracy_{modifier_.requestedAccuracy()};
  Recorder<bool> motion_{modifier_.requiresMotionSensor()};
};

TEST_F(AccuracyModifierTest, StartsAtThreeKilometresWithNoMotionRequirement) {
  EXPECT_EQ(modifier_.requestedAccuracy().lastValue(), 3000.0);
  EXPECT_EQ(modifier_.name(), "accuracyModifier");
  // Construction fires an accuracy but no motion demand, so nothing may be recorded here until a
  // first input is set.
  EXPECT_THAT(motion_.values, IsEmpty());
}

TEST_F(AccuracyModifierTest, EveryAssignmentFiresAccuracyThenMotionRequirement) {
  std::vector<std::string> order;
  SignalOwner owner;
  // Both subscribers append to one list, which shows the order across the two signals; the
  // separate recorders of the fixture could not.
  modifier_.requestedAccuracy().subscribe(owner, [&](const double&) { order.push_back("a"); });
  modifier_.requiresMotionSensor().subscribe(owner, [&](const bool&) { order.push_back("m"); });
  modifier_.setIsStarved(false);
  modifier_.setIsStarved(false);  // unchanged values still re-decide
  EXPECT_THAT(order, ElementsAre("a", "m", "a", "m"));
}

// The rules in order: native engine, empty rule set, immobile in the background, suppression,
// starvation, then the distance bands.
TEST_F(AccuracyModifierTest, RulesApplyInOrder) {
  struct Case {
    const char* name;
    TriggerEngine engine;
    SDKApplicationState state;
    bool ruleSetEmpty, immobile, starved, checkoutPending;
    AccuracySuppression suppression;
    ClosestFence fence;
    double expected;
  };
  const auto fg = SDKApplicationState::foreground;
  const auto bg = SDKApplicationState::background;
  const auto ql = TriggerEngine::ql;
  const AccuracySuppression off{};
  const AccuracySuppression on65{true, 65};
  // Most rows also switch on inputs of later rules, so a rule tried too early changes the result.
  // Empty rule set against suppression, for instance, expects 3000 where suppression would give
  // 65. The last rows probe the edge of the band: 200 m is still near and gives 5 even with a
  // check-out pending, while 200.5 m is far and gives 200.5 * 0.9 = 180.45.
  const Case cases[] = {
      {"native wins over everything", TriggerEngine::native, bg, true, true, true, true, on65,
       fenceAt(1000, Accuracy::low), 5},
      {"empty rule set before suppression", ql, fg, true, false, true, false, on65,
       fenceAt(150, Accuracy::high), 3000},
      {"immobile in background", ql, bg, false, true, true, false, on65,
       fenceAt(150, Accuracy::high), 3000},
      {"immobile in foreground goes on", ql, fg, false, true, false, false, on65,
       fenceAt(150, Accuracy::high), 65},
      {"suppression even when starved", ql, fg, false, false, true, false, on65,
       fenceAt(150, Accuracy::high), 65},
      {"starved", ql, fg, false, false, true, false, off, fenceAt(150, Accuracy::high), 100},
      {"far low fence", ql, fg, false, false, false, false, off, fenceAt(1000, Accuracy::low), 100},
      {"far with check-out pending", ql, fg, false, false, false, true, off,
       fenceAt(1000, Accuracy::high), 100},
      {"far high fence scales", ql, fg, false, false, false, false, off,
       fenceAt(1000, Accuracy::high), 900},
      {"very far is capped", ql, fg, false, false, false, false, off, fenceAt(5000, Accuracy::high),
       3000},
      {"initial closest fence", ql, fg, false, false, false, false, off, ClosestFence::none(),
       3000},
      {"near high fence", ql, fg, false, false, false, false, off, fenceAt(150, Accuracy::high), 5},
      {"near low fence", ql, fg, false, false, false, false, off, fenceAt(150, Accuracy::low), 100},
      {"near unknown fence", ql, fg, false, false, false, false, off,
       fenceAt(150, Accuracy::unknown), 100},
      {"at the threshold is near", ql, fg, false, false, false, true, off,
       fenceAt(200, Accuracy::high), 5},
      {"just past the threshold", ql, fg, false, false, false, false, off,
       fenceAt(200.5, Accuracy::high), 180.45},
      {"no distance", ql, fg, false, false, false, false, off,
       fenceAt(std::nan(""), Accuracy::high), 3000},
  };
  // One modifier serves every row, so all inputs are assigned each time; an input left out would
  // leak in from the row before. The setters fire intermediate accuracies on the way, and only the
  // one after the final assignment is compared.
  for (const auto& c : cases) {
    context_->setTriggerEngine(c.engine);
    context_->setApplicationState(c.state);
    modifier_.setIsRuleSetEmpty(c.ruleSetEmpty);
    modifier_.setIsImmobile(c.immobile);
    modifier_.setIsStarved(c.starved);
    modifier_.setIsCheckoutPending(c.checkoutPending);
    modifier_.setSuppression(c.suppression);
    modifier_.setClosestFocusedFence(c.fence);
    EXPECT_DOUBLE_EQ(modifier_.requestedAccuracy().lastValue().value(), c.expected) << c.name;
  }
}

TEST_F(AccuracyModifierTest, ThresholdAndCoefficientAreReadAtEachDecision) {
  modifier_.setClosestFocusedFence(fenceAt(1000, Accuracy::high));
  EXPECT_DOUBLE_EQ(*modifier_.requestedAccuracy().lastValue(), 900);
  // The fence stays at 1000 m, beyond the new threshold of 300, so the new coefficient gives 1000
  // * 0.5 = 500.
  context_.configure([](Configuration& c) {
    c.accuracyModifierFocalDistanceCoefficient = 0.5;
    c.fenceTrackerGpsAccuracyTrackingThreshold = 300;
  });
  // Changing the configuration fires nothing by itself. Assigning the same value again is what
  // makes the modifier decide anew.
  modifier_.setIsStarved(false);
  EXPECT_DOUBLE_EQ(*modifier_.requestedAccuracy().lastValue(), 500);
  // Now the distance equals the threshold, so the fence counts as near and, being of high
  // accuracy, gets 5 instead of a scaled distance.
  context_.configure([](Configuration& c) { c.fenceTrackerGpsAccuracyTrackingThreshold = 1000; });
  modifier_.setIsStarved(false);
  EXPECT_DOUBLE_EQ(*modifier_.requestedAccuracy().lastValue(), 5);
}

TEST_F(AccuracyModifierTest, DistanceBandsWriteTheirDebugLines) {
  LogCapture capture;
  modifier_.setClosestFocusedFence(fenceAt(1000, Accuracy::low));  // the low-fence rule: no line
  // Each of these three assignments writes one line, in the expected order: far, near, then the
  // fallback for a distance that is not a number. The near line appears for a low-accuracy fence
  // too, since it is logged before the accuracy class is looked at.
  modifier_.setClosestFocusedFence(fenceAt(1000, Accuracy::high));
  modifier_.setClosestFocusedFence(fenceAt(150, Accuracy::low));
  modifier_.setClosestFocusedFence(fenceAt(std::nan(""), Accuracy::high));
  EXPECT_THAT(
      capture.messages("AccuracyModifier"),
      ElementsAre("Distance to Closest Fence greater than Tracking on GPS Threshold",
                  "Distance to Closest Fence less than or equal to Tracking on GPS Threshold",
                  "Defaulting to accuracy 3000.0"));
}

TEST_F(AccuracyModifierTest, MotionSensorFollowsTheAccuracyJustDecided) {
  struct Case {
    double requested;
    bool immobile;
    // The bound is inclusive: 1000 needs the sensor and 1000.5 does not, unless the device is
    // immobile.
    bool expected;
  } cases[] = {
      {1000.0, false, true},
      {1000.5, false, false},
      {1000.5, true, true},
      {5.0, false, true},
  };
  // A coefficient of 1 makes the accuracy for a far fence equal its distance, so a row can pick
  // the requested accuracy directly.
  context_.configure([](Configuration& c) { c.accuracyModifierFocalDistanceCoefficient = 1.0; });
  for (const auto& c : cases) {
    modifier_.setIsImmobile(c.immobile);
    // An accuracy of 5 can't come from scaling, as 5 m would lie within the threshold; a
    // high-accuracy fence at 150 m yields it through the near band.
    modifier_.setClosestFocusedFence(
        fenceAt(c.requested == 5.0 ? 150 : c.requested, Accuracy::high));
    // Confirms that the setup really produced the accuracy of the row, without which the motion
    // check below would prove nothing.
    ASSERT_DOUBLE_EQ(*modifier_.requestedAccuracy().lastValue(), c.requested);
    EXPECT_EQ(motion_.values.back(), c.expected) << c.requested;
  }
}

TEST_F(AccuracyModifierTest, NativeEngineAlwaysAsksFineAccuracyAndMotion) {
  context_->setTriggerEngine(TriggerEngine::native);
  modifier_.setIsRuleSetEmpty(true);
  modifier_.setClosestFocusedFence(fenceAt(5000, Accuracy::low));
  // Two assignments give two values each, although an empty rule set and a far low-accuracy fence
  // would otherwise ask for 3000 and 100. The 3000 fired during construction is absent because the
  // recorder was attached afterwards.
  EXPECT_THAT(accuracy_.values, ElementsAre(5, 5));
  EXPECT_THAT(motion_.values, ElementsAre(true, true));
}

TEST_F(AccuracyModifierTest, BackgroundStopOnRequestNeedsNoMotionSensorEvenWhenImmobile) {
  context_->setApplicationState(SDKApplicationState::background);
  context_.configure([](Configuration& c) {
    c.disableBackgroundLocation = ZantheSDKConstants::disableBackgroundLocationQL();
  });
  // The accuracy decided here is 3000 in both halves of the test, too coarse to need the sensor,
  // so the second result comes from immobility alone.
  modifier_.setIsImmobile(true);
  EXPECT_FALSE(motion_.values.back());
  context_.configure([](Configuration& c) {
    c.disableBackgroundLocation = ZantheSDKConstants::disableBackgroundLocationNone();
  });
  modifier_.setIsImmobile(true);
  EXPECT_TRUE(motion_.values.back());
}

}  // namespace
}  // namespace zanthe
