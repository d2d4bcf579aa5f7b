/*
 * Drives the processor through its setters and compares the modes it publishes with the expected
 * ones. The tests cover the distance bands with their edges, the order of the gates, which setters
 * cause a decision, and thresholds changed at run time. Intermediate setters can publish modes
 * too, so the table tests judge only the last recorded value.
 */
#include "signal_processing/process_mode/LocationProcessModeProcessor.hpp"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_processing/tests/NodeTestSupport.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::Recorder;
using testing_support::ScopedContext;
using Mode = LocationProcessMode;

// The processor reads only the distance, so the other fields are arbitrary.
ClosestFence fenceAt(double distance) {
  return ClosestFence{"fence-1", ClosestFence::FenceAccuracy::high, distance, 10.0};
}

class LocationProcessModeProcessorTest : public ::testing::Test {
 protected:
  // Every gating input favourable: enabled, rule set downloaded and not empty, no suppression,
  // no beacon ranging, no pending check-out, engine ql.
  void favourable() {
    processor_.setIsEnabled(true);
    processor_.setIsRuleSetDownloaded(true);
    processor_.setIsRuleSetEmpty(false);
  }

  // Declaration order matters: the context exists before the processor and is destroyed after it,
  // and the recorder subscribes last, so it does not see the continuousUpdate fired by the
  // constructor.
  ScopedContext context_;
  LocationProcessModeProcessor processor_;
  Recorder<Mode> modes_{processor_.locationProcessMode()};
};

// The constructor's value is readable through lastValue() although the recorder stays empty, and
// neither flag changes nor a placeholder fence add a value.
TEST_F(LocationProcessModeProcessorTest, HoldsContinuousAndPublishesNothingBeforeARealFence) {
  EXPECT_EQ(processor_.locationProcessMode().lastValue(), Mode::continuousUpdate);
  favourable();
  processor_.setIsImmobile(true);
  processor_.setIsRangingForBeacon(true);
  processor_.setClosestFocusedFence(ClosestFence::none());
  EXPECT_THAT(modes_.values, IsEmpty());
}

// Each threshold belongs to the band above it: 999.9 is still continuous while 1000 polls at high
// frequency, and likewise at 3000 and 5000. Negative, infinite and NaN distances match no band and
// end in the fallback, while the huge but finite 1e300 counts as far away.
TEST_F(LocationProcessModeProcessorTest, DistanceBandsWithTheDefaults) {
  favourable();
  struct Case {
    double distance;
    bool immobile;
    Mode expected;
  } cases[] = {
      {500, false, Mode::continuousUpdate},
      {500, true, Mode::highFrequentUpdate},
      {150, true, Mode::continuousUpdate},
      {200, true, Mode::continuousUpdate},
      {0, false, Mode::continuousUpdate},
      {999.9, false, Mode::continuousUpdate},
      {1000, false, Mode::highFrequentUpdate},
      {2999.9, false, Mode::highFrequentUpdate},
      {3000, false, Mode::mediumFrequentUpdate},
      {4999.9, true, Mode::mediumFrequentUpdate},
      {5000, false, Mode::lowFrequentUpdate},
      {1e300, false, Mode::lowFrequentUpdate},
      {-1, false, Mode::continuousUpdate},
      {std::numeric_limits<double>::infinity(), false, Mode::continuousUpdate},
      {std::nan(""), false, Mode::continuousUpdate},
  };
  for (const auto& c : cases) {
    // After the first case, a change of immobility publishes a mode for the previous distance; the
    // fence set next publishes the one to check, hence back().
    processor_.setIsImmobile(c.immobile);
    processor_.setClosestFocusedFence(fenceAt(c.distance));
    EXPECT_EQ(modes_.values.back(), c.expected) << c.distance << (c.immobile ? " immobile" : "");
  }
}

// A distance of 6000 alone gives lowFrequentUpdate, so a continuous result shows that a gate
// applied. The empty rule set also gives the low mode, and its row sets every later gate against
// it to show that it is tried first.
TEST_F(LocationProcessModeProcessorTest, GatesComeBeforeTheDistance) {
  struct Case {
    const char* name;
    bool pollingEnabled;
    TriggerEngine engine;
    bool ruleSetEmpty, suppressed, enabled, ranging, downloaded, checkoutPending;
    Mode expected;
  } cases[] = {
      {"polling off beats an empty rule set", false, TriggerEngine::ql, true, false, true, false,
       true, false, Mode::continuousUpdate},
      {"native beats an empty rule set", true, TriggerEngine::native, true, false, true, false,
       true, false, Mode::continuousUpdate},
      {"empty rule set even disabled and pending", true, TriggerEngine::ql, true, true, false, true,
       false, true, Mode::lowFrequentUpdate},
      {"suppressed", true, TriggerEngine::ql, false, true, true, false, true, false,
       Mode::continuousUpdate},
      {"disabled", true, TriggerEngine::ql, false, false, false, false, true, false,
       Mode::continuousUpdate},
      {"ranging for a beacon", true, TriggerEngine::ql, false, false, true, true, true, false,
       Mode::continuousUpdate},
      {"rule set not downloaded", true, TriggerEngine::ql, false, false, true, false, false, false,
       Mode::continuousUpdate},
      {"check-out pending", true, TriggerEngine::ql, false, false, true, false, true, true,
       Mode::continuousUpdate},
      {"nothing in the way", true, TriggerEngine::ql, false, false, true, false, true, false,
       Mode::lowFrequentUpdate},
  };
  // The processor is reused, so each row assigns every gate; values left from the row before would
  // otherwise take part.
  for (const auto& c : cases) {
    context_.configure(
        [&](Configuration& conf) { conf.periodicPollingEnabled = c.pollingEnabled; });
    context_->setTriggerEngine(c.engine);
    processor_.setIsRuleSetEmpty(c.ruleSetEmpty);
    processor_.setSuppression({c.suppressed, 5});
    processor_.setIsEnabled(c.enabled);
    processor_.setIsRangingForBeacon(c.ranging);
    processor_.setIsRuleSetDownloaded(c.downloaded);
    processor_.setIsCheckOutPending(c.checkoutPending);
    // Assigned last, so that the decision it triggers sees this row's configuration, engine and
    // stored inputs together.
    processor_.setClosestFocusedFence(fenceAt(6000));
    EXPECT_EQ(modes_.values.back(), c.expected) << c.name;
  }
}

TEST_F(LocationProcessModeProcessorTest, ChangedFlagsAndEveryFenceReEvaluate) {
  favourable();
  processor_.setClosestFocusedFence(fenceAt(6000));
  // Drops the mode of the first fence, so the count below covers only what follows.
  modes_.take();
  processor_.setIsImmobile(true);
  processor_.setIsImmobile(true);  // unchanged: no decision
  processor_.setClosestFocusedFence(fenceAt(6000));
  processor_.setClosestFocusedFence(fenceAt(6000));
  // One for the changed flag and one for each fence, though all three are lowFrequentUpdate: a
  // repeated mode is published again.
  EXPECT_EQ(modes_.values.size(), 3u);
}

TEST_F(LocationProcessModeProcessorTest, StoredInputsCountFromTheNextDecision) {
  processor_.setIsEnabled(true);
  processor_.setIsRuleSetEmpty(true);
  processor_.setIsRuleSetEmpty(false);
  processor_.setClosestFocusedFence(fenceAt(6000));
  EXPECT_EQ(modes_.values.back(), Mode::continuousUpdate);  // not downloaded yet
  modes_.take();
  processor_.setIsRuleSetDownloaded(true);
  processor_.setSuppression({true, 5});
  EXPECT_THAT(modes_.values, IsEmpty());
  // The default value is not activated, so the suppression stored above never reaches a decision.
  processor_.setSuppression({});
  processor_.setClosestFocusedFence(fenceAt(6000));
  EXPECT_THAT(modes_.values, ElementsAre(Mode::lowFrequentUpdate));
}

// All three distances lie below the default basic threshold and would give continuousUpdate for
// this moving device; the changed thresholds spread them over the three polling bands without a
// new processor.
TEST_F(LocationProcessModeProcessorTest, BandsFollowTheRunningConfiguration) {
  favourable();
  context_.configure([](Configuration& c) {
    c.periodicPollingLocationBasicTriggerThreshold = 100;
    c.periodicPollingLocationFurtherTriggerThreshold = 200;
    c.periodicPollingLocationFarthestTriggerThreshold = 300;
  });
  processor_.setClosestFocusedFence(fenceAt(150));
  processor_.setClosestFocusedFence(fenceAt(250));
  processor_.setClosestFocusedFence(fenceAt(350));
  EXPECT_THAT(modes_.values, ElementsAre(Mode::highFrequentUpdate, Mode::mediumFrequentUpdate,
                                         Mode::lowFrequentUpdate));
}

TEST(LocationProcessModeTest, CaseNamesAreTheLogForm) {
  EXPECT_EQ(toString(Mode::lowFrequentUpdate), "lowFrequentUpdate");
  EXPECT_EQ(toString(Mode::mediumFrequentUpdate), "mediumFrequentUpdate");
  EXPECT_EQ(toString(Mode::highFrequentUpdate), "highFrequentUpdate");
  EXPECT_EQ(toString(Mode::continuousUpdate), "continuousUpdate");
}

}  // namespace
}  // namespace zanthe
