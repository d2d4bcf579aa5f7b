#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/rules/QLRule.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/tracking/QLBeaconTracker.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/RecordingBeaconCheckInRecorder.hpp"
#include "testing/SessionLogLines.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr double kLat = 50.0;
constexpr double kLon = 10.0;

// Built by append: GCC 12 at -O3 warns falsely on `"literal" + std::to_string(n)`.
std::string numbered(const char* prefix, int n) {
  return std::string(prefix).append(std::to_string(n));
}

std::shared_ptr<QLBeacon> door(int minor) {
  return std::make_shared<QLBeacon>(numbered("b", minor), numbered("Door ", minor),
                                    "F7826DA6-4FA2-4E98-8024-BC5B71E0893E", 1, minor);
}

// A fix `east` metres east of the origin.
Location fixAt(double east, Date when = {}) {
  const double metresPerDegree = 6371000.0 * M_PI / 180.0 * std::cos(kLat * M_PI / 180.0);
  Location fix;
  fix.coordinate = {kLat, kLon + east / metresPerDegree};
  fix.horizontalAccuracy = 10;
  fix.timestamp = when;
  return fix;
}

std::shared_ptr<QLRuleSet> ruleSetWith(
    const std::vector<std::pair<std::shared_ptr<QLBeacon>, int>>& filters) {
  QLRuleSet::Rules rules;
  for (const auto& [beacon, proximity] : filters)
    rules.push_back(QLRule::ruleWithFilter(std::make_shared<QLBeaconFilter>(beacon, proximity),
                                           QLArray::Items{}));
  return QLRuleSet::ruleSetWithRules(std::move(rules));
}

// "id@proximity" for each range, in order.
std::vector<std::string> describe(const QLPBeaconSensor::BeaconRanges& ranges) {
  std::vector<std::string> out;
  if (!ranges) return out;
  for (const auto& range : *ranges)
    out.push_back(
        range->beacon()->ID().value_or("?").append("@").append(std::to_string(range->proximity())));
  return out;
}

struct TrackerHarness {
  explicit TrackerHarness(QLBeaconTracker::Settings settings = {}) {
    settings.queue = queue;
    // Exactly the distance of a 50 m step, so that such a step meets it however it rounds.
    settings.beaconReevaluationDistance = [] {
      return QLHaversineDistanceCoords(fixAt(0).coordinate, fixAt(50).coordinate);
    };
    tracker = std::make_shared<QLBeaconTracker>(sensor, std::move(settings));
    observation = sensor->monitoredBeaconRanges().addObserver(
        false, [this](const auto&, const auto&) { ++refreshes; });
  }
  ~TrackerHarness() { sensor->monitoredBeaconRanges().removeBlockKVObservation(observation); }

  std::shared_ptr<FakeBeaconSensor> sensor = std::make_shared<FakeBeaconSensor>();
  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("engine");
  std::shared_ptr<QLBeaconTracker> tracker;
  std::shared_ptr<QLKVObservation> observation;
  int refreshes = 0;
};

// Fixes (metres east) after the tracker is enabled; which ones refresh the monitored ranges.
struct MoveCase {
  const char* name;
  std::vector<double> fixes;
  std::vector<bool> refreshes;
  double refreshPoint;  // east of the last refresh
};

class QLBeaconTrackerMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(QLBeaconTrackerMoves, RefreshesFromTheLastRefreshPoint) {
  const auto& c = GetParam();
  TrackerHarness h;
  h.tracker->setRuleSet(ruleSetWith({{door(1), 2}}));
  h.tracker->setEnabled(true);
  std::vector<bool> seen;
  for (double east : c.fixes) {
    const int before = h.refreshes;
    h.tracker->locationUpdated(fixAt(east));
    seen.push_back(h.refreshes > before);
  }
  EXPECT_EQ(seen, c.refreshes);
  const auto point = h.tracker->lastRangingRefreshLocation();
  ASSERT_TRUE(point);
  EXPECT_EQ(point->coordinate, fixAt(c.refreshPoint).coordinate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLBeaconTrackerMoves,
    ::testing::Values(MoveCase{"FirstFixRefreshes", {0}, {true}, 0},
                      MoveCase{"JustShortDoesNot", {0, 49.9}, {true, false}, 0},
                      MoveCase{"TheDistanceItselfRefreshes", {0, 50.0}, {true, true}, 50.0},
                      // Two short moves add up: the point stays where the last refresh was.
                      MoveCase{"SmallMovesKeepThePoint", {0, 30, 60}, {true, false, true}, 60},
                      MoveCase{
                          "BackAndForthNever", {0, 40, -40, 0}, {true, false, false, false}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(QLBeaconTracker, IgnoresFixesWhileDisabled) {
  TrackerHarness h;
  h.tracker->locationUpdated(fixAt(0));
  EXPECT_EQ(h.refreshes, 0);
  EXPECT_FALSE(h.tracker->lastRangingRefreshLocation());
}

struct RangesCase {
  const char* name;
  std::vector<std::pair<int, int>> filters;  // beacon minor, proximity
  std::vector<int> excluded;                 // beacon minors
  std::vector<std::string> monitored;
};

class QLBeaconTrackerRanges : public ::testing::TestWithParam<RangesCase> {};

TEST_P(QLBeaconTrackerRanges, MonitorsTheRuleSetsBeacons) {
  const auto& c = GetParam();
  TrackerHarness h({.isExcluded = [&c](const QLPSpatialObject& object) {
    return std::ranges::any_of(c.excluded,
                               [&](int minor) { return object.ID() == numbered("b", minor); });
  }});
  std::vector<std::pair<std::shared_ptr<QLBeacon>, int>> filters;
  for (auto [minor, proximity] : c.filters) filters.emplace_back(door(minor), proximity);
  h.tracker->setRuleSet(ruleSetWith(filters));
  EXPECT_EQ(describe(h.sensor->monitoredBeaconRanges().get()), c.monitored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLBeaconTrackerRanges,
    ::testing::Values(RangesCase{"EachWithItsProximity", {{1, 1}, {2, 3}}, {}, {"b1@1", "b2@3"}},
                      RangesCase{"ABeaconOnceAtItsWidestProximity", {{1, 2}, {1, 3}}, {}, {"b1@3"}},
                      RangesCase{"AWiderFirstProximityStays", {{1, 3}, {1, 1}}, {}, {"b1@3"}},
                      RangesCase{"AnyProximityIsWidest", {{1, 2}, {1, 0}, {1, 3}}, {}, {"b1@0"}},
                      RangesCase{"ExcludedAreLeftOut", {{1, 2}, {2, 2}}, {1}, {"b2@2"}},
                      RangesCase{"NoFiltersNoRanges", {}, {}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(QLBeaconTracker, ARuleSetWithoutBeaconsEmptiesTheMonitoredRanges) {
  TrackerHarness h;
  h.tracker->setRuleSet(ruleSetWith({{door(1), 2}}));
  h.tracker->setRuleSet(nullptr);
  const auto ranges = h.sensor->monitoredBeaconRanges().get();
  ASSERT_TRUE(ranges);
  EXPECT_TRUE(ranges->empty());
}

TEST(QLBeaconTracker, AnEnablementChangeRefreshesOnTheQueue) {
  bool excluded = false;
  TrackerHarness h({.isExcluded = [&excluded](const QLPSpatialObject&) { return excluded; }});
  h.tracker->setRuleSet(ruleSetWith({{door(1), 2}}));
  excluded = true;
  h.tracker->enablementOfSpatialObjectsChanged();
  EXPECT_TRUE(h.tracker->isRefreshPending());
  EXPECT_THAT(describe(h.sensor->monitoredBeaconRanges().get()), ElementsAre("b1@2"));
  h.queue->runAll();
  EXPECT_FALSE(h.tracker->isRefreshPending());
  EXPECT_TRUE(describe(h.sensor->monitoredBeaconRanges().get()).empty());
}

TEST(QLBeaconTracker, AQueuedRefreshOfATrackerGoneDoesNothing) {
  TrackerHarness h;
  h.tracker->enablementOfSpatialObjectsChanged();
  h.tracker.reset();
  h.queue->runAll();
  EXPECT_EQ(h.refreshes, 0);
}

struct ManagerHarness {
  explicit ManagerHarness(QLBeaconCheckOutManager::Settings settings = {.installRef = "ref"}) {
    QLSessionLogger::setWriter(sessionLog);
    QLSessionLogger::setSDKLoggingEnabled(true);
    QLLogMsg::setSharedLogMsg(log);
    manager =
        std::make_shared<QLBeaconCheckOutManager>(recorder, sensor, clock, std::move(settings));
  }
  ~ManagerHarness() {
    manager.reset();
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLSessionLogger::setWriter(nullptr);
    QLLogMsg::setSharedLogMsg(nullptr);
  }

  QLPendingBeaconCheckIn pending(int minor, double ageSeconds = 0,
                                 std::optional<Location> at = std::nullopt) {
    return QLPendingBeaconCheckIn{
        .checkInId = numbered("chain-", minor),
        .beacon = door(minor),
        .zoneId = "z-1",
        .zoneName = "Lobby",
        .entryTimestamp = Date{clock->now().secondsSinceReferenceDate - ageSeconds},
        .proximity = 2,
        .lastLocation = at};
  }

  std::vector<std::string> checkedOut() const {
    std::vector<std::string> ids;
    for (const auto& lost : recorder->checkOuts) ids.push_back(lost.spatialObjectId);
    return ids;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<RecordingBeaconCheckInRecorder> recorder =
      std::make_shared<RecordingBeaconCheckInRecorder>();
  std::shared_ptr<FakeBeaconSensor> sensor = std::make_shared<FakeBeaconSensor>();
  std::shared_ptr<SessionLogLines> sessionLog = std::make_shared<SessionLogLines>();
  std::shared_ptr<CapturingLogMsg> log = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<QLBeaconCheckOutManager> manager;
};

// Beacons b1 and b2 checked in; the sensor then detects `detected` (minors), or publishes no
// collection at all.
struct CriterionCase {
  const char* name;
  std::optional<std::vector<int>> detected;
  std::vector<std::string> checkedOut;
};

class QLBeaconCheckOutCriterion : public ::testing::TestWithParam<CriterionCase> {};

TEST_P(QLBeaconCheckOutCriterion, ChecksOutTheBeaconsNoLongerDetected) {
  const auto& c = GetParam();
  ManagerHarness h;
  h.manager->setEnabled(true);
  h.manager->addPendingCheckOut(h.pending(1));
  h.manager->addPendingCheckOut(h.pending(2));
  QLPBeaconSensor::BeaconRanges ranges;
  if (c.detected) {
    ranges.emplace();
    for (int minor : *c.detected)
      ranges->push_back(std::make_shared<const QLBeaconSensorSetting>(door(minor), 3));
  }
  h.sensor->detectedBeaconRanges().set(ranges);
  EXPECT_EQ(h.checkedOut(), c.checkedOut);
  EXPECT_EQ(h.manager->checkIns().size(), 2 - c.checkedOut.size());
  EXPECT_EQ(h.manager->isCheckOutPending().get(), c.checkedOut.size() < 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLBeaconCheckOutCriterion,
    ::testing::Values(CriterionCase{"BothStillDetected", std::vector<int>{1, 2}, {}},
                      CriterionCase{"OneLost", std::vector<int>{1}, {"b2"}},
                      CriterionCase{"NoneDetected", std::vector<int>{}, {"b1", "b2"}},
                      CriterionCase{"OnlyOthersDetected", std::vector<int>{7}, {"b1", "b2"}},
                      CriterionCase{"NoCollectionSaysNothing", std::nullopt, {}}),
    [](const auto& info) { return info.param.name; });

TEST(QLBeaconCheckOut, ACheckOutIsLoggedWithTheFixHeadingAndDwell) {
  const Heading heading{.magneticHeading = 90, .trueHeading = 92, .headingAccuracy = 5};
  ManagerHarness h({.currentHeading = [heading] { return std::optional<Heading>(heading); },
                    .installRef = "ref"});
  h.manager->setEnabled(true);
  h.manager->addPendingCheckOut(h.pending(1));
  h.manager->addPendingCheckOut(h.pending(2));
  h.clock->advance(600);
  h.manager->locationUpdated(fixAt(30, h.clock->now()));
  h.sensor->detectedBeaconRanges().set(
      QLPBeaconSensor::BeaconRanges{{std::make_shared<const QLBeaconSensorSetting>(door(2), 1)}});

  EXPECT_THAT(h.sessionLog->take(),
              ElementsAre("SDK_Beacon_Checkout,Door 1,b1 | SDKLog ref saved"));
  std::vector<std::string> messages;
  for (const auto& line : h.log->take()) messages.push_back(line.message);
  EXPECT_THAT(messages, ElementsAre("Checked in beacon Door 1 not found - checking out.",
                                    "2 beacons still checked in:\nDoor 1\nDoor 2"));
  ASSERT_EQ(h.recorder->checkOuts.size(), 1u);
  const auto& lost = h.recorder->checkOuts[0];
  EXPECT_EQ(lost.name, "Door 1");
  EXPECT_EQ(lost.dwellTime, 600.0);
  EXPECT_EQ(lost.heading, heading);
  ASSERT_EQ(lost.locations.size(), 1u);
  EXPECT_EQ(lost.locations[0].coordinate, fixAt(30).coordinate);
}

TEST(QLBeaconCheckOut, OnlyAnEnabledManagerWatchesTheSensor) {
  ManagerHarness h;
  h.manager->addPendingCheckOut(h.pending(1));
  h.sensor->detectedBeaconRanges().set(FakeBeaconSensor::ranges(0));
  EXPECT_TRUE(h.recorder->checkOuts.empty());
  h.manager->setEnabled(true);
  h.manager->setEnabled(false);
  h.sensor->detectedBeaconRanges().set(QLPBeaconSensor::BeaconRanges::value_type{});
  EXPECT_TRUE(h.recorder->checkOuts.empty());
  EXPECT_TRUE(h.manager->isBeaconCheckedIn(*door(1)));
  EXPECT_FALSE(h.manager->isBeaconCheckedIn(*door(2)));
}

// A stored pending beacon check-in found after a restart.
struct RestoreCase {
  const char* name;
  double age;  // seconds before now
  bool beaconInRuleSet;
  bool currentLocation;  // whether the location manager has a fix
  bool checksOut;
  std::size_t pendingAfter;
  std::size_t storedAfter;
};

class QLBeaconCheckOutRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(QLBeaconCheckOutRestore, RestoresOrChecksOut) {
  const auto& c = GetParam();
  std::optional<Location> current;
  ManagerHarness h({.currentLocation = [&current] { return current; }, .installRef = "ref"});
  if (c.currentLocation) current = fixAt(900, h.clock->now());
  h.recorder->stored.emplace_back(h.pending(1, c.age, fixAt(10)));
  const auto ruleSet = ruleSetWith(c.beaconInRuleSet ? std::vector{std::pair{door(1), 2}}
                                                     : std::vector{std::pair{door(5), 2}});

  h.manager->restorePendingCheckOuts(ruleSet->beaconFilters());

  ASSERT_EQ(h.recorder->checkOuts.size(), c.checksOut ? 1u : 0u);
  EXPECT_EQ(h.manager->checkIns().size(), c.pendingAfter);
  EXPECT_EQ(h.recorder->stored.size(), c.storedAfter);
  if (c.checksOut) {
    const auto& lost = h.recorder->checkOuts[0];
    EXPECT_EQ(lost.spatialObjectId, "b1");
    ASSERT_EQ(lost.locations.size(), 1u);
    EXPECT_EQ(lost.locations[0].timestamp, h.clock->now());
    EXPECT_EQ(lost.locations[0].coordinate, fixAt(c.currentLocation ? 900 : 10).coordinate);
    EXPECT_EQ(lost.dwellTime, std::max(0.0, c.age));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLBeaconCheckOutRestore,
    ::testing::Values(RestoreCase{"BeaconPresentAwaitsCheckOut", 86400, true, true, false, 1, 1},
                      RestoreCase{"GoneAJustUnderADayChecksOut", 86399, false, true, true, 0, 0},
                      RestoreCase{"GoneADayIsLeftStored", 86400, false, true, false, 0, 1},
                      RestoreCase{"NoFixUsesTheCheckInsPosition", 3600, false, false, true, 0, 0},
                      RestoreCase{"EntryAfterNowDwellsZero", -30, false, true, true, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(QLBeaconCheckOutRestore, AnUnreadableRecordIsLoggedAndSkipped) {
  ManagerHarness h;
  h.recorder->stored.emplace_back(std::unexpected(Error{"Store", 3, "truncated record"}));
  h.recorder->stored.emplace_back(h.pending(1, 60));
  const auto ruleSet = ruleSetWith({{door(1), 2}});
  h.manager->restorePendingCheckOuts(ruleSet->beaconFilters());
  EXPECT_EQ(h.manager->checkIns().size(), 1u);
  EXPECT_EQ(h.recorder->stored.size(), 2u);
  const auto lines = h.log->take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 2);
  EXPECT_EQ(lines[0].message,
            "Could not restore a pending event from the db due to truncated record.");
}

}  // namespace
}  // namespace zanthe
