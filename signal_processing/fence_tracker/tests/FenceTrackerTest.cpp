/*
 * Places circular fences due north or south of a fixed device position, so that distances come
 * down to adding and subtracting metres along one meridian. Some tests send fixes through an
 * enabled tracker and look at what its two signals recorded; others call the decision methods
 * directly, which also work on a disabled tracker. Time moves only when a test advances the manual
 * clock. The expectations rest on the context's accuracy thresholds, 30 m for GPS-grade and 70 m
 * for Wi-Fi-grade, so a change to those defaults shows up here.
 */
#include "signal_processing/fence_tracker/FenceTracker.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "geometry/GeoLine.hpp"
#include "geometry/LocationGeometry.hpp"
#include "platform/Json.hpp"
#include "signal_processing/tests/NodeTestSupport.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing_support::Recorder;
using testing_support::ScopedContext;

constexpr double kMetresPerDegree = 111194.93;  // along a meridian, on the geometry's sphere
// Longitude comes first here and in the fences' JSON coordinates, whereas the coordinate of a
// Location takes latitude first. Swapping them would put device and fences in different places.
const GeoPoint kDevice(10.0, 50.0);

// Builds the fence by decoding JSON, so it passes through the real decoder. std::to_string keeps
// six decimals, which rounds the centre's latitude to steps of about 0.11 m: 500 m north becomes
// 50.004497. Expectations must not depend on smaller differences.
Fence circleFence(const std::string& id, double metresNorth, double radius, const char* accuracy,
                  const std::string& name = "n") {
  const std::string text =
      R"({"geoFeatureId": ")" + id + R"(", "name": ")" + name + R"(", "geometry": {"type": "Circle",
      "coordinates": [10.0, )" +
      std::to_string(50.0 + metresNorth / kMetresPerDegree) + R"(], "radius": )" +
      std::to_string(radius) + R"(}, "fence": {"accuracy": ")" + accuracy + R"("}})";
  return json::decode<Fence>(text).value();
}

std::vector<std::string> ids(const std::vector<HittingGeoFeature>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.geofeature.geoFeatureId());
  return out;
}

std::optional<std::string> id(const std::optional<Fence>& fence) {
  if (!fence) return std::nullopt;
  return fence->geoFeatureId();
}

// The order of the fields matters. The context and the clock come before the tracker that uses
// them, and the recorders come after it because they attach to its signals; destruction runs the
// other way round.
class FenceTrackerTest : public ::testing::Test {
 protected:
  // The timestamp comes from the manual clock, so two calls with the same arguments give equal
  // fixes until the clock is advanced. Tests rely on this when they compare a stored location with
  // a newly made one.
  Location fix(double accuracy, double metresNorth = 0) const {
    return Location{.coordinate = {50.0 + metresNorth / kMetresPerDegree, 10.0},
                    .horizontalAccuracy = accuracy,
                    .timestamp = clock_.now()};
  }
  // Counts the pulls, which shows whether an evaluation asked for the fences even when its results
  // look the same.
  void resolve(std::vector<Fence> fences) {
    tracker_.enabledFences().resolve([this, fences] {
      ++pulls_;
      return fences;
    });
  }

  ScopedContext context_;
  ManualClock clock_;
  FenceTracker tracker_{[this] { return clock_.now(); }};
  Recorder<std::vector<HittingGeoFeature>> hits_{tracker_.hittingFences()};
  Recorder<std::optional<Fence>> focus_{tracker_.closestFocusedFence()};
  int pulls_ = 0;
};

// The device is inside the fence with a GPS-grade fix, so only the disabled state can explain the
// missing pull and firings.
TEST_F(FenceTrackerTest, DisabledTrackerOnlyStoresTheLocation) {
  resolve({circleFence("inside", 0, 120, "high")});
  tracker_.setLocation(fix(10));
  EXPECT_EQ(tracker_.location(), fix(10));
  EXPECT_EQ(pulls_, 0);
  EXPECT_THAT(hits_.values, IsEmpty());
  EXPECT_THAT(focus_.values, IsEmpty());
}

TEST_F(FenceTrackerTest, FirstUpdateEvaluatesHitsAndFocus) {
  resolve({circleFence("inside", 0, 120, "high"), circleFence("north", 500, 50, "high"),
           circleFence("south", -300, 50, "low")});
  tracker_.setIsEnabled(true);
  tracker_.setLocation(fix(10));
  ASSERT_EQ(hits_.values.size(), 1u);
  EXPECT_THAT(ids(hits_.values[0]), ElementsAre("inside"));
  EXPECT_EQ(hits_.values[0][0].location, fix(10));
  EXPECT_FALSE(hits_.values[0][0].proximity);
  // 450 m + 5 against 250 m + 100: the low fence; the one the device is inside is no candidate.
  ASSERT_EQ(focus_.values.size(), 1u);
  EXPECT_EQ(id(focus_.values[0]), "south");
}

// An empty list is still a resolved input: the evaluation takes place and fires its empty results,
// unlike the unresolved input in the next test.
TEST_F(FenceTrackerTest, EmptyFenceListFiresEmptyHitsAndNoFocus) {
  resolve({});
  tracker_.setIsEnabled(true);
  tracker_.setLocation(fix(10));
  EXPECT_THAT(hits_.values, ElementsAre(IsEmpty()));
  EXPECT_THAT(focus_.values, ElementsAre(std::nullopt));
}

// The first-hit occasion passes with the first fix even though no fences could be pulled. The
// focus reference, in contrast, is set only by an evaluation that had fences, so the focus stays
// due until the input is resolved.
TEST_F(FenceTrackerTest, UnresolvedInputKeepsTheFocusDue) {
  tracker_.setIsEnabled(true);
  tracker_.setLocation(fix(10));
  tracker_.setLocation(fix(10, 1));
  EXPECT_THAT(hits_.values, IsEmpty());
  EXPECT_THAT(focus_.values, IsEmpty());
  resolve({circleFence("north", 500, 50, "high")});
  tracker_.setLocation(fix(10, 1));  // hits not due (1 m, no first hit), focus still due
  EXPECT_THAT(hits_.values, IsEmpty());
  ASSERT_EQ(focus_.values.size(), 1u);
  EXPECT_EQ(id(focus_.values[0]), "north");
  tracker_.setLocation(fix(10, 1));  // nothing due now
  EXPECT_EQ(pulls_, 1);
}

TEST_F(FenceTrackerTest, DisablingFiresEmptyResultsEnablingFiresNothing) {
  tracker_.setIsEnabled(true);
  EXPECT_THAT(hits_.values, IsEmpty());
  tracker_.setIsEnabled(false);
  // The repeated call changes nothing and must not fire again; the single recorded value below
  // checks that.
  tracker_.setIsEnabled(false);
  EXPECT_THAT(hits_.values, ElementsAre(IsEmpty()));
  EXPECT_THAT(focus_.values, ElementsAre(std::nullopt));
}

// Between the two thresholds, each relaxation is tried alone. A missing stamp and an expired one
// give opposite answers: never stamped is insufficient, stamped 20.5 s ago is sufficient. The
// decision therefore cannot rest on the window being closed alone; it also has to know whether a
// stamp is held. The last case combines all relaxations to show that none of them lifts the 70 m
// limit.
TEST_F(FenceTrackerTest, AccuracySufficientForAHit) {
  struct Case {
    const char* name;
    double accuracy;
    bool suppressed;
    const char* useCase;
    TriggerEngine engine;
    std::optional<double> stampedSecondsAgo;
    bool expected;
  } cases[] = {
      {"GPS-grade at the threshold", 30, false, "Default", TriggerEngine::ql, std::nullopt, true},
      {"Wi-Fi-grade, suppressed", 70, true, "Default", TriggerEngine::ql, std::nullopt, true},
      {"Wi-Fi-grade, retail", 70, false, "Retail", TriggerEngine::ql, std::nullopt, true},
      {"Wi-Fi-grade, native", 70, false, "Default", TriggerEngine::native, std::nullopt, true},
      {"Wi-Fi-grade, never stamped", 70, false, "Default", TriggerEngine::ql, std::nullopt, false},
      {"Wi-Fi-grade, stamped 19 s ago", 70, false, "Default", TriggerEngine::ql, 19, false},
      // The wait includes its 20th second, as the proxy's strict trigger accuracy does.
      {"Wi-Fi-grade, stamped 20 s ago", 70, false, "Default", TriggerEngine::ql, 20, false},
      {"Wi-Fi-grade, stamped 20.5 s ago", 70, false, "Default", TriggerEngine::ql, 20.5, true},
      {"Wi-Fi-grade, stamped 60 s ago", 70, false, "Default", TriggerEngine::ql, 60, true},
      {"coarser than both, relaxed", 71, true, "Retail", TriggerEngine::native, 60, false},
  };
  for (const auto& c : cases) {
    ScopedContext context;
    context.configure([&](Configuration& conf) { conf.useCaseType = c.useCase; });
    context->setTriggerEngine(c.engine);
    ManualClock clock;
    FenceTracker tracker([&] { return clock.now(); });
    tracker.setSuppression({c.suppressed, 5});
    if (c.stampedSecondsAgo) {
      // Only an enabled tracker stamps, and only on a change, so enabling comes first; 5 m differs
      // from the initial three kilometres.
      tracker.setIsEnabled(true);
      tracker.setRequestedAccuracy(5);
      clock.advance(*c.stampedSecondsAgo);
    }
    EXPECT_EQ(tracker.isAccuracySufficientForHit(c.accuracy), c.expected) << c.name;
  }
}

TEST_F(FenceTrackerTest, RequestedAccuracyStampsOnlyChangesWhileEnabled) {
  tracker_.setRequestedAccuracy(5);
  EXPECT_FALSE(tracker_.lastTimeHighAccuracyRequestedOrReceived());  // disabled
  tracker_.setIsEnabled(true);
  // 10 differs from both the initial value and the 5 requested while disabled, so it is a change
  // in either case.
  tracker_.setRequestedAccuracy(10);
  const Date first = clock_.now();
  clock_.advance(3);
  tracker_.setRequestedAccuracy(10);  // no change
  EXPECT_EQ(tracker_.lastTimeHighAccuracyRequestedOrReceived(), first);
  tracker_.setRequestedAccuracy(100);
  EXPECT_FALSE(tracker_.lastTimeHighAccuracyRequestedOrReceived());
  tracker_.setLocation(fix(30));  // a GPS-grade fix stamps too
  EXPECT_EQ(tracker_.lastTimeHighAccuracyRequestedOrReceived(), clock_.now());
}

TEST_F(FenceTrackerTest, MovementReferenceYieldsPointsAndSegments) {
  // The threshold is measured between the very points the tracker will compare, not written as 3.
  // Rounding could otherwise leave the 3 m fix just under it and hide that the limit is inclusive.
  const GeoPoint moved = locationPoint(fix(10, 3));
  const double step = kDevice.distanceTo(moved);
  context_.configure([&](Configuration& c) { c.fenceTrackerSignificantMovementThreshold = step; });

  auto first = tracker_.refreshDeviceHittingGeometryForLocation(fix(10));
  EXPECT_TRUE(first.geometry.is<GeoPoint>());
  EXPECT_TRUE(tracker_.isFirstHit());
  // Just short of the threshold: a point, and the reference stays, so small steps add up.
  auto shortStep = tracker_.refreshDeviceHittingGeometryForLocation(fix(10, 2.9));
  EXPECT_TRUE(shortStep.geometry.is<GeoPoint>());
  EXPECT_FALSE(tracker_.isFirstHit());
  // Exactly the threshold from the reference: a segment from the new fix back to it.
  auto segment = tracker_.refreshDeviceHittingGeometryForLocation(fix(10, 3));
  ASSERT_TRUE(segment.geometry.is<GeoLine>());
  EXPECT_EQ(segment.geometry.getIf<GeoLine>()->start(), moved);
  EXPECT_EQ(segment.geometry.getIf<GeoLine>()->end(), kDevice);
  EXPECT_EQ(segment.location, fix(10, 3));
  // An insufficient fix drops the reference; the next sufficient one starts a new one.
  tracker_.refreshDeviceHittingGeometryForLocation(fix(500, 100));
  auto restart = tracker_.refreshDeviceHittingGeometryForLocation(fix(10, 100));
  EXPECT_TRUE(restart.geometry.is<GeoPoint>());
  EXPECT_TRUE(tracker_.isFirstHit());
}

// Enclosure compares the accuracy circle with the fence: 80 m fits into a radius of 500 m but not
// into 50 m. The high fence is just as large and is still not hit, because enclosure is tried on
// the low collection only.
TEST_F(FenceTrackerTest, CoarseFixHitsOnlyLowFencesEnclosingItsCircle) {
  const FenceCollection entire({circleFence("high", 0, 500, "high"),
                                circleFence("low", 0, 500, "low"),
                                circleFence("tight", 0, 50, "low")});
  const FenceCollection low(
      {circleFence("low", 0, 500, "low"), circleFence("tight", 0, 50, "low")});
  tracker_.setLocation(fix(80));
  // 80 m is coarser than the 70 m minimum: nothing by intersection; the 500 m low fence encloses.
  EXPECT_THAT(ids(tracker_.refreshHittingFences(entire, low, {kDevice, fix(80)})),
              ElementsAre("low"));
  // A GPS-grade fix hits all three by intersection; "low" also by enclosure, listed once.
  EXPECT_THAT(ids(tracker_.refreshHittingFences(entire, low, {kDevice, fix(10)})),
              UnorderedElementsAre("high", "low", "tight"));
}

TEST_F(FenceTrackerTest, WifiGradeFixHitsHighFencesOnlyWhenSufficient) {
  const FenceCollection entire(
      {circleFence("high", 0, 500, "high"), circleFence("low", 0, 500, "low")});
  // An empty low collection rules out hits by enclosure, so the results come from intersection
  // alone.
  const FenceCollection none({});
  // 60 m lies between the thresholds and no stamp is held, so the high fence is withheld.
  // Suppression then makes the same fix sufficient.
  EXPECT_THAT(ids(tracker_.refreshHittingFences(entire, none, {kDevice, fix(60)})),
              ElementsAre("low"));
  tracker_.setSuppression({true, 5});
  EXPECT_THAT(ids(tracker_.refreshHittingFences(entire, none, {kDevice, fix(60)})),
              ElementsAre("high", "low"));
}

// The distances are handed in directly, so the fences' own positions play no part. The largest
// double stands for a missing fence; adding a handicap of 5 or 100 leaves it unchanged, so it
// remains the farthest.
TEST_F(FenceTrackerTest, FocusedFenceTieGoesToTheLowFence) {
  const Fence high = circleFence("high", 500, 10, "high");
  const Fence low = circleFence("low", 500, 10, "low");
  const double none = std::numeric_limits<double>::max();
  const auto choose = [](std::optional<Fence> h, double hd, std::optional<Fence> l, double ld) {
    return id(FenceTracker::chooseFocusedFence({std::move(h), hd}, {std::move(l), ld}));
  };
  EXPECT_EQ(choose(std::nullopt, none, std::nullopt, none), std::nullopt);
  EXPECT_EQ(choose(high, 96, low, 1), "low");     // 101 against 101: a tie
  EXPECT_EQ(choose(high, 95.5, low, 1), "high");  // 100.5 against 101
  // 106 against 100.5 after the handicaps.
  EXPECT_EQ(choose(high, 101, low, 0.5), "low");
  EXPECT_EQ(choose(high, 5000, std::nullopt, none), "high");
  EXPECT_EQ(choose(std::nullopt, none, low, 5000), "low");
}

// The north fence is never reached, so the hit lists are empty; what counts is the number of
// firings. The point reference follows the fix at 1 m, though nothing was evaluated there, while
// the focus reference stays at 0 m until the focus is evaluated again at 25 m.
TEST_F(FenceTrackerTest, ReevaluatesOnlyAfterEnoughMovement) {
  resolve({circleFence("north", 500, 50, "high")});
  tracker_.setIsEnabled(true);
  tracker_.setLocation(fix(10));     // first: both
  tracker_.setLocation(fix(10, 1));  // 1 m: nothing, but the fix becomes the point reference
  EXPECT_EQ(hits_.values.size(), 1u);
  EXPECT_EQ(focus_.values.size(), 1u);
  tracker_.setLocation(fix(10, 3.5));  // 2.5 m from the point reference: hits only
  EXPECT_EQ(hits_.values.size(), 2u);
  EXPECT_EQ(focus_.values.size(), 1u);
  tracker_.setLocation(fix(10, 25));  // a segment, and 25 m from the focus reference
  EXPECT_EQ(hits_.values.size(), 3u);
  EXPECT_EQ(focus_.values.size(), 2u);
}

// The collections built from one pull are reused for the next only when the list is identical in
// every field; a fence that keeps its identifier but changes is seen at the next evaluation.
TEST_F(FenceTrackerTest, AChangedFenceListIsUsedAtTheNextEvaluation) {
  // The second fix gives a segment from 25 m back to 0 m, not just a point. That is why the shrunk
  // fence is centred at -100 m: a 5 m circle around 0 m would still touch the segment's end and be
  // hit.
  struct Case {
    const char* name;
    double fixAccuracy;
    std::vector<Fence> before, after;
    std::vector<std::string> hitsAfter;
  } cases[] = {
      {"unchanged",
       10,
       {circleFence("a", 0, 500, "high")},
       {circleFence("a", 0, 500, "high")},
       {"a:n"}},
      {"moved away under the same id",
       10,
       {circleFence("a", 0, 500, "high")},
       {circleFence("a", 5000, 500, "high")},
       {}},
      {"shrunk under the same id",
       10,
       {circleFence("a", -100, 500, "low")},
       {circleFence("a", -100, 5, "low")},
       {}},
      {"renamed",
       10,
       {circleFence("a", 0, 500, "low")},
       {circleFence("a", 0, 500, "low", "new")},
       {"a:new"}},
      // A 60 m fix may hit a low fence but not yet a high one.
      {"became low",
       60,
       {circleFence("a", 0, 500, "high")},
       {circleFence("a", 0, 500, "low")},
       {"a:n"}},
      {"added",
       10,
       {circleFence("a", 0, 500, "low")},
       {circleFence("a", 0, 500, "low"), circleFence("b", 0, 800, "low")},
       {"a:n", "b:n"}},
      {"removed",
       10,
       {circleFence("a", 0, 500, "low"), circleFence("b", 0, 800, "low")},
       {circleFence("b", 0, 800, "low")},
       {"b:n"}},
  };
  for (const auto& c : cases) {
    FenceTracker tracker([this] { return clock_.now(); });
    Recorder<std::vector<HittingGeoFeature>> hits(tracker.hittingFences());
    std::vector<Fence> current = c.before;
    // Captured by reference, so assigning to the list below changes what the next pull returns
    // without resolving the input again.
    tracker.enabledFences().resolve([&current] { return current; });
    tracker.setIsEnabled(true);
    tracker.setLocation(fix(c.fixAccuracy));
    current = c.after;
    tracker.setLocation(fix(c.fixAccuracy, 25));  // far enough for both evaluations
    // Stops the test unless both fixes were evaluated; otherwise the last recorded list could be
    // the one from the old fences.
    ASSERT_EQ(hits.values.size(), 2u) << c.name;
    std::vector<std::string> seen;
    for (const auto& hit : hits.values.back()) {
      // The name is part of the comparison because the renamed fence is hit under the same
      // identifier either way; only the name tells a reused collection from a rebuilt one.
      seen.push_back(hit.geofeature.geoFeatureId() + ":" + hit.geofeature.name());
    }
    // The order of hits is not under test here, so the expected lists are written in sorted order.
    std::ranges::sort(seen);
    EXPECT_EQ(seen, c.hitsAfter) << c.name;
  }
}

}  // namespace
}  // namespace zanthe
