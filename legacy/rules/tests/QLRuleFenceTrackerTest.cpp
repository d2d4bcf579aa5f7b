/*
 * Feeds location fixes to two fence trackers and checks which fences they report as hit, focused,
 * monitored or awaiting check-out. The fixes lie on one line of latitude and are given in metres
 * east of a reference point, so distances can be read from the test. The rule tracker refreshes
 * hits and focus after different distances, and judges a fix against an accuracy limit that
 * depends on the fence. Changes in enablement go through a hand-run queue, so a test can look at
 * the state before and after the refresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/tracking/QLNativeFenceTracker.hpp"
#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/RecordingCheckInRecorder.hpp"

namespace zanthe {
namespace {

constexpr double kLat = 50.0;
constexpr double kLon = 10.0;

// Turns metres east into degrees of longitude. A degree of longitude shrinks with the cosine of
// the latitude: at 50 degrees it is about 71,475 m, so 500 m is about 0.0070 degrees.
Location fixAt(double east, double accuracy = 10.0) {
  Location fix;
  const double metresPerDegree = 6371000.0 * M_PI / 180.0 * std::cos(kLat * M_PI / 180.0);
  fix.coordinate = {kLat, kLon + east / metresPerDegree};
  fix.horizontalAccuracy = accuracy;
  return fix;
}

// A fence of `radius` metres centred `east` metres east of the reference point.
std::shared_ptr<QLRuleFence> fenceAt(const char* id, double east, double radius,
                                     int accuracy = QLFence::kHighAccuracy) {
  return std::make_shared<QLRuleFence>(
      id, id, accuracy, std::make_shared<QLCircle>(QLPoint(fixAt(east).coordinate), radius));
}

// Holds what a test may change before it calls make(), which builds a tracker from the fences as
// they are then. A test can call it again for a new tracker; the counters are not set back.
struct TrackerFixture : ::testing::Test {
  void make(QLRuleFenceTracker::Settings settings = {}) {
    settings.queue = queue;
    // Applied when the test brings no exclusion of its own. It reads the set at each call, so
    // changing it after make() takes effect.
    if (!settings.isExcluded)
      settings.isExcluded = [this](const QLPSpatialObject& o) {
        return excluded.contains(o.ID().value_or(""));
      };
    tracker = std::make_shared<QLRuleFenceTracker>(manager, std::move(settings));
    tracker->setFences(fences);
    tracker->setEnabled(true);
    // Observing starts after the fences are set and the tracker is enabled, so the counters cover
    // what the test does itself.
    hitToken = tracker->hittingFences().addObserver(false, [this](const auto&, const auto& now) {
      // Counts refreshes, not changes: a refresh that finds the same fences again is counted as
      // well.
      ++hitRefreshes;
      lastHits.clear();
      for (const auto& f : now) lastHits.insert(*f->ID());
    });
    focusToken = tracker->focusedFence().addObserver(false, [this](const auto&, const auto& now) {
      ++focusRefreshes;
      focused = now ? *now->ID() : "";
    });
  }

  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>();
  std::shared_ptr<QLRuleFenceCheckOutManager> manager =
      std::make_shared<QLRuleFenceCheckOutManager>(std::make_shared<RecordingCheckInRecorder>(),
                                                   std::make_shared<ManualClock>(),
                                                   QLRuleFenceCheckOutManager::Settings{});
  // On the line, "near" covers -50 to 50 and "far" covers 450 to 550, so small moves around 0 stay
  // inside the first.
  std::vector<std::shared_ptr<QLRuleFence>> fences{fenceAt("near", 0, 50), fenceAt("far", 500, 50)};
  std::set<std::string> excluded;
  std::shared_ptr<QLRuleFenceTracker> tracker;
  std::shared_ptr<QLKVObservation> hitToken, focusToken;
  int hitRefreshes = 0;
  int focusRefreshes = 0;
  std::set<std::string> lastHits;
  std::string focused;
};

TEST_F(TrackerFixture, HitsAreEvaluatedAgainFromTwoMetres) {
  make();
  struct Step {
    double east;
    int hitRefreshes;
  };
  // The first fix always evaluates; then 1.9 m does not, 2.0 m does (from the last fix; the
  // millimetre keeps the step above 2.0 m through the degree conversion).
  for (const auto& [east, expected] :
       std::vector<Step>{{0.0, 1}, {1.9, 1}, {3.901, 2}, {5.0, 2}, {7.001, 3}}) {
    tracker->locationUpdated(fixAt(east));
    EXPECT_EQ(hitRefreshes, expected) << "at " << east;
  }
  // The positions all lie within 50 m, so the hits stayed the same while the refresh count rose.
  EXPECT_EQ(lastHits, std::set<std::string>{"near"});
}

TEST_F(TrackerFixture, FocusMovesOnlyAfterTwentyMetres) {
  make();
  struct Step {
    double east;
    int focusRefreshes;
  };
  // The distance counts from the last fix that moved the focus: 39.0 is 18.999 m from 20.001 and
  // does nothing, while 40.5 is 20.499 m from it and refreshes, though just 1.5 m from the fix
  // before.
  for (const auto& [east, expected] :
       std::vector<Step>{{0.0, 1}, {19.0, 1}, {20.001, 2}, {39.0, 2}, {40.5, 3}}) {
    tracker->locationUpdated(fixAt(east));
    EXPECT_EQ(focusRefreshes, expected) << "at " << east;
  }
  EXPECT_EQ(focused, "near");
  // Inside a circle the distance is negative: 40.5 m from the centre of a 50 m circle is 9.5 m
  // from the edge, so -9.5.
  EXPECT_NEAR(tracker->focalDistance(), -50.0 + 40.5, 0.5);
}

TEST_F(TrackerFixture, CheckedInExcludedAndInaccurateNeverHit) {
  // "near" is a high-accuracy fence, "wide" a low-accuracy one; both hold the device.
  fences = {fenceAt("near", 0, 50), fenceAt("wide", 0, 80, 0)};
  // High-accuracy fences are held to 30 m and low-accuracy ones to the relaxed 70 m. Both limits
  // are inclusive: 30 and 70 hit, 31 and 71 do not.
  make({.fenceTriggerAccuracy = 30.0, .relaxedAccuracy = [] { return 70.0; }});
  struct Case {
    const char* name;
    const char* fence;
    bool checkedIn;
    bool isExcluded;
    double accuracy;
    bool hit;
  };
  for (const auto& c :
       std::vector<Case>{{"plain", "near", false, false, 10, true},
                         {"checked in", "near", true, false, 10, false},
                         {"excluded", "near", false, true, 10, false},
                         {"inaccurate", "near", false, false, 31, false},
                         {"at the trigger accuracy", "near", false, false, 30, true},
                         {"low accuracy, coarser than the trigger", "wide", false, false, 70, true},
                         {"low accuracy, coarser than relaxed", "wide", false, false, 71, false},
                         {"low accuracy, checked in", "wide", true, false, 10, false}}) {
    // The cases share one tracker and manager, so the check-in of an earlier case has to go first.
    manager->clearAllPendingCheckOuts();
    // Dereferenced without a check: a case must name a fence from the list above.
    const auto fence =
        *std::ranges::find_if(fences, [&](const auto& f) { return f->ID() == c.fence; });
    if (c.checkedIn)
      manager->addPendingCheckOut(QLPendingCheckIn{.checkInId = "c", .fence = fence});
    excluded.clear();
    if (c.isExcluded) excluded.insert(c.fence);
    // Called directly because the fixes are all at the same spot, where locationUpdated would see
    // no movement and skip the evaluation.
    tracker->refreshHittingFences(fixAt(0, c.accuracy));
    EXPECT_EQ(lastHits.contains(c.fence), c.hit) << c.name;
  }
}

TEST_F(TrackerFixture, AFixTooCoarseForAFenceLeavesTheNextFixJudged) {
  make({.fenceTriggerAccuracy = 30.0});
  // An accuracy of 50 exceeds the limit of 30. Such a fix must not count as the one that later
  // movement is measured from.
  tracker->locationUpdated(fixAt(0, 50));  // judged for no high-accuracy fence
  EXPECT_TRUE(lastHits.empty());
  // 1 m is below the usual two metres, but the fence is still unjudged, so this fix is evaluated
  // all the same.
  tracker->locationUpdated(fixAt(1, 8));  // at rest, now fine enough
  EXPECT_EQ(lastHits, std::set<std::string>{"near"});
  const int refreshes = hitRefreshes;
  tracker->locationUpdated(fixAt(2, 8));  // judged: 1 m no longer refreshes
  EXPECT_EQ(hitRefreshes, refreshes);
  // Judged fixes away, then a coarse one back in the fence: the next fine one, 1 m on, judges.
  tracker->locationUpdated(fixAt(300, 8));
  // The fix at 300 m was outside both fences, so nothing is hit yet; this one is back inside
  // "near" but too coarse to say so.
  tracker->locationUpdated(fixAt(0, 50));
  EXPECT_TRUE(lastHits.empty());
  tracker->locationUpdated(fixAt(1, 8));
  EXPECT_EQ(lastHits, std::set<std::string>{"near"});
}

TEST_F(TrackerFixture, RankingMovesDistancesAwayFromZeroByTheFenceAccuracy) {
  // From the device at 0: "inside" has the device 40 m inside a low-accuracy fence (ranked
  // -40 - 50); "edge" has it 85 m inside a high-accuracy one (ranked -85 - 10) and wins.
  fences = {fenceAt("inside", 0, 40, 0), fenceAt("edge", 0, 85)};
  // The lowest rank wins: -95 for "edge" against -90 for "inside".
  make();
  tracker->locationUpdated(fixAt(0));
  EXPECT_EQ(focused, "edge");
  // Outside both: 100 m from a high-accuracy fence (110) beats 70 m from a low one (120).
  fences = {fenceAt("low", 120, 50, 0), fenceAt("high", -150, 50)};
  make();
  tracker->locationUpdated(fixAt(0));
  EXPECT_EQ(focused, "high");
  // The reported distance is the plain one, 150 - 50 = 100, without the 10 added for ranking.
  EXPECT_NEAR(tracker->focalDistance(), 100.0, 0.5);
  // Inside a 400 m square, 200 m from its edge, and 100 m from a circle: the square is focused,
  // at a negative distance as inside a circle.
  const double half = 200.0 / (6371000.0 * M_PI / 180.0);
  // The east offset is in metres, while north is a sign, -1 or 1, that picks the lower or upper
  // edge. The point takes longitude first.
  const auto corner = [&](double east, double north) {
    return QLPoint(fixAt(east).coordinate.longitude, kLat + north * half);
  };
  fences = {std::make_shared<QLRuleFence>(
                "square", "square", 0,
                std::make_shared<QLPolygon>(std::vector<QLPoint>{corner(-200, -1), corner(200, -1),
                                                                 corner(200, 1), corner(-200, 1)})),
            fenceAt("circle", 150, 50)};
  make();
  tracker->locationUpdated(fixAt(0));
  EXPECT_EQ(focused, "square");
  EXPECT_NEAR(tracker->focalDistance(), -200.0, 1.0);
}

TEST_F(TrackerFixture, IgnoresFixesWhileDisabled) {
  make();
  tracker->setEnabled(false);
  // The accuracy of 7 would show in locationAccuracy if the fix were taken in.
  tracker->locationUpdated(fixAt(0, 7));
  EXPECT_EQ(hitRefreshes, 0);
  EXPECT_EQ(tracker->locationAccuracy(), 0.0);
}

TEST_F(TrackerFixture, EnablementRefreshesOnTheQueueOnlyWhenAllowed) {
  for (bool allowed : {true, false}) {
    make({.mayRefresh = [allowed] { return allowed; }});
    // Gives the tracker a fix to work from, so that the queued refresh has something to evaluate.
    tracker->locationUpdated(fixAt(0));
    const int hits = hitRefreshes, focus = focusRefreshes;
    tracker->enablementOfSpatialObjectsChanged();
    EXPECT_TRUE(tracker->isRefreshPending());
    EXPECT_EQ(hitRefreshes, hits);  // nothing until the queue runs
    queue->runAll();
    EXPECT_FALSE(tracker->isRefreshPending());
    // Permission is asked when the task runs: without it the pending mark is still cleared, but
    // neither hits nor focus are refreshed.
    EXPECT_EQ(hitRefreshes, hits + (allowed ? 1 : 0)) << allowed;
    EXPECT_EQ(focusRefreshes, focus + (allowed ? 1 : 0)) << allowed;
    hitRefreshes = focusRefreshes = 0;
  }
}

TEST_F(TrackerFixture, AQueuedRefreshOutlivedByItsTrackerDoesNothing) {
  make();
  tracker->enablementOfSpatialObjectsChanged();
  tracker.reset();
  // The task is still in the queue and runs, but it must find its tracker gone and neither use it
  // nor have kept it alive.
  EXPECT_EQ(queue->runAll(), 1u);
}

// Fences are compared by id as a set, so their order does not matter.
std::set<std::string> ids(const QLNativeFenceTracker::Fences& fences) {
  std::set<std::string> result;
  for (const auto& f : fences) result.insert(*f->ID());
  return result;
}

TEST(QLNativeFenceTracker, MonitorsCirclesCheckedInOrNotExcludedAndHitsOnlyIncluded) {
  auto manager = std::make_shared<QLRuleFenceCheckOutManager>(
      std::make_shared<RecordingCheckInRecorder>(), std::make_shared<ManualClock>(),
      QLRuleFenceCheckOutManager::Settings{});
  // Every fence covers the device at 0.
  struct Case {
    const char* id;
    bool circle;
    bool checkedIn;
    bool isExcluded;
    bool monitored;
    bool awaiting;
    bool hit;
  };
  // Monitoring takes circles alone, and a pending check-out outweighs an exclusion:
  // "checked-in-excluded" is monitored and awaiting check-out. Hits take any shape but need a
  // fence that is neither checked in nor excluded, which is why "box" is hit without being
  // monitored.
  const std::vector<Case> cases{{"plain", true, false, false, true, false, true},
                                {"checked-in", true, true, false, true, true, false},
                                {"excluded", true, false, true, false, false, false},
                                {"checked-in-excluded", true, true, true, true, true, false},
                                {"box", false, false, false, false, false, true},
                                {"checked-in-box", false, true, false, false, false, false}};
  std::vector<std::shared_ptr<QLRuleFence>> fences;
  std::set<std::string> excluded, monitored, awaiting, hit;
  for (const auto& c : cases) {
    // The box reaches 0.01 degrees each way, roughly 1.1 km north and south and 700 m east and
    // west, so it covers the device as the circles do.
    std::shared_ptr<const QLGeometry> shape =
        c.circle
            ? std::shared_ptr<const QLGeometry>(
                  std::make_shared<QLCircle>(QLPoint(fixAt(0).coordinate), 50))
            : std::make_shared<QLBoundingBox>(kLat + 0.01, kLon - 0.01, kLat - 0.01, kLon + 0.01);
    fences.push_back(std::make_shared<QLRuleFence>(c.id, c.id, QLFence::kHighAccuracy, shape));
    if (c.checkedIn)
      manager->addPendingCheckOut(QLPendingCheckIn{.checkInId = c.id, .fence = fences.back()});
    if (c.isExcluded) excluded.insert(c.id);
    if (c.monitored) monitored.insert(c.id);
    if (c.awaiting) awaiting.insert(c.id);
    if (c.hit) hit.insert(c.id);
  }
  auto queue = std::make_shared<ManualExecutor>();
  // The exclusion refers to the local set, so the erase further down is seen by the tracker at its
  // next refresh.
  auto tracker = std::make_shared<QLNativeFenceTracker>(
      manager,
      QLNativeFenceTracker::Settings{
          .isExcluded = [&](const QLPSpatialObject& o) { return excluded.contains(*o.ID()); },
          .queue = queue});
  tracker->setFences(fences);
  tracker->setEnabled(true);
  tracker->locationUpdated(fixAt(0, 12));
  EXPECT_EQ(ids(tracker->monitoredFences().get()), monitored);
  EXPECT_EQ(ids(tracker->monitoredFencesAwaitingCheckOut().get()), awaiting);
  EXPECT_EQ(ids(tracker->hittingFences().get()), hit);
  EXPECT_EQ(tracker->locationAccuracy(), 12.0);
  // One metre beyond the threshold empties the hits although the device has not moved.
  tracker->locationUpdated(fixAt(0, QLNativeFenceTracker::kCheckInAccuracyThreshold + 1));
  EXPECT_TRUE(tracker->hittingFences().get().empty());
  tracker->locationUpdated(fixAt(0, 12));

  // Releasing the exclusion shows after the queued refresh, not before.
  excluded.erase("excluded");
  tracker->enablementOfSpatialObjectsChanged();
  EXPECT_TRUE(tracker->isRefreshPending());
  EXPECT_FALSE(ids(tracker->monitoredFences().get()).contains("excluded"));
  queue->runAll();
  EXPECT_FALSE(tracker->isRefreshPending());
  EXPECT_TRUE(ids(tracker->monitoredFences().get()).contains("excluded"));
}

TEST(QLNativeFenceTracker, IgnoresFixesWhileDisabledOrWithoutFences) {
  // Neither a manager nor settings are given, so the fixes below have to be dropped before either
  // is needed.
  auto tracker = std::make_shared<QLNativeFenceTracker>(nullptr, QLNativeFenceTracker::Settings{});
  tracker->setEnabled(true);
  tracker->locationUpdated(fixAt(0, 9));  // no rule set yet
  tracker->setFences({fenceAt("near", 0, 50)});
  tracker->setEnabled(false);
  tracker->locationUpdated(fixAt(0, 9));
  // Neither fix left a trace: the first came while enabled but without fences, the second with
  // fences but disabled.
  EXPECT_FALSE(tracker->deviceGeometry());
  EXPECT_EQ(tracker->locationAccuracy(), 0.0);
  EXPECT_TRUE(tracker->hittingFences().get().empty());
}

}  // namespace
}  // namespace zanthe
