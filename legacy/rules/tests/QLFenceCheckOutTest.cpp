/*
 * Checks when a pending check-in at a fence or beacon turns into a check-out, and what is then
 * recorded and reported. A harness joins a fence manager to a manual clock and a recorder; tests
 * add a pending check-in, feed it fixes or region reports, and read the recorder. Engine 0 judges
 * a window of fixes, while engine 1, the native one, acts on a single fix or a region report.
 * Later tests cover restoring stored check-ins, proximity levels and the shared task queue. Time
 * moves only when a test advances the clock, so dwell times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"
#include "legacy/rules/checkout/QLProximity.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/RecordingBeaconCheckInRecorder.hpp"
#include "testing/RecordingCheckInRecorder.hpp"

namespace zanthe {
namespace {

constexpr double kLon = 10.0;
constexpr double kLat = 50.0;
constexpr double kFenceRadius = 100.0;
// A fix counts as a circle of this radius, so it touches the fence up to 100 + 20 = 120 m from the
// centre.
constexpr double kAccuracy = 20.0;

std::shared_ptr<QLRuleFence> depot() {
  return std::make_shared<QLRuleFence>(
      "f-1", "Depot", QLFence::kHighAccuracy,
      std::make_shared<QLCircle>(QLPoint(kLon, kLat), kFenceRadius));
}

// A fix `east` metres east of the fence's centre, taken at the clock's now.
Location fixAt(double east, const Clock& clock, double accuracy = kAccuracy) {
  // One degree of longitude shrinks with the cosine of the latitude: at 50 degrees it is about
  // 71,475 m, so 900 m east adds about 0.0126 degrees. The latitude stays that of the centre.
  Location fix;
  const double metresPerDegree = 6371000.0 * M_PI / 180.0 * std::cos(kLat * M_PI / 180.0);
  fix.coordinate = {kLat, kLon + east / metresPerDegree};
  fix.horizontalAccuracy = accuracy;
  fix.timestamp = clock.now();
  return fix;
}

// Gap between the fix's accuracy circle and the fence circle, worked out with the same geometry
// classes so that tests can expect exact values. At 900 m it is about 900 - 100 - 20 = 780 m.
double circleDistance(const Location& fix) {
  return QLCircle(QLPoint(fix.coordinate), fix.horizontalAccuracy).distanceTo(*depot()->geometry());
}

struct Harness {
  // The clock, recorder and fence have default initialisers that run before this body, so the
  // manager receives finished objects. The harness shares them with it and can move the time or
  // read the records later.
  explicit Harness(QLRuleFenceCheckOutManager::Settings settings = {}) {
    manager = std::make_shared<QLRuleFenceCheckOutManager>(recorder, clock, std::move(settings));
  }

  // The entry lies ageSeconds before the clock's now; a negative age puts it in the future.
  // Without a location the check-in carries no fix of its own.
  QLPendingCheckIn pendingFrom(double ageSeconds, std::optional<Location> at = std::nullopt) {
    return QLPendingCheckIn{
        .checkInId = "chain-1",
        .fence = fence,
        .zoneId = "z-1",
        .zoneName = "Yard",
        .entryTimestamp = Date{clock->now().secondsSinceReferenceDate - ageSeconds},
        .lastLocation = at};
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<RecordingCheckInRecorder> recorder = std::make_shared<RecordingCheckInRecorder>();
  std::shared_ptr<QLRuleFence> fence = depot();
  std::shared_ptr<QLRuleFenceCheckOutManager> manager;
};

// Fixes after a check-in at the fence's centre; `out` is the index of the fix that checks out.
struct WindowCase {
  const char* name;
  // 0 is the default window engine and 1 the native one; another value, such as 7, falls back to
  // the window.
  int engine;
  std::vector<double> fixes;
  // Counts from zero; nullopt means that no fix in the list may check out.
  std::optional<std::size_t> out;
};

class QLFenceCheckOutWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(QLFenceCheckOutWindow, ChecksOutAtTheExpectedFix) {
  const auto& c = GetParam();
  Harness h({.triggerEngine = [e = c.engine] { return e; }});
  h.manager->addPendingCheckOut(h.pendingFrom(0));
  std::optional<std::size_t> out;
  for (std::size_t i = 0; i < c.fixes.size(); ++i) {
    // The clock stands still, so the fixes carry the very time of the check-in. They still count,
    // because a fix at that time is not older than the entry.
    h.manager->locationUpdated(fixAt(c.fixes[i], *h.clock));
    // Keeps the index of the first check-out; later rounds must not overwrite it.
    if (!out && !h.recorder->checkOuts.empty()) out = i;
  }
  EXPECT_EQ(out, c.out);
  EXPECT_LE(h.recorder->checkOuts.size(), 1u);
}

// The window holds the latest five fixes and is first judged at the sixth. With five fixes inside
// and five far out, index 8 still sees one inside fix, so the check-out falls on index 9. At 140 m
// the circles are 20 m apart, short of the default 50 m. The Engines prefix becomes part of the
// suite name, which lets the plain TEST further down use the bare name without sharing this
// fixture.
INSTANTIATE_TEST_SUITE_P(
    Engines, QLFenceCheckOutWindow,
    ::testing::Values(
        WindowCase{"FiveFarFixesOnlyFillTheWindow", 0, {900, 900, 900, 900, 900}, std::nullopt},
        WindowCase{"TheSixthFixIsTheFirstEvaluated", 0, {900, 900, 900, 900, 900, 900}, 5},
        WindowCase{"OneTouchingCircleOfFiveHolds", 0, {0, 0, 0, 0, 0, 900, 900, 900, 900, 900}, 9},
        WindowCase{"CloseButClearIsNotFarEnough",
                   0,
                   {0, 0, 0, 0, 0, 140, 140, 140, 140, 140},
                   std::nullopt},
        WindowCase{"AnUnknownEngineUsesTheWindow", 7, {900, 900, 900, 900, 900, 900}, 5},
        WindowCase{"NativeChecksOutOnOneFarFix", 1, {900}, 0},
        WindowCase{"NativeHoldsWhileTouching", 1, {50, 100, 110}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// A fix taken before the check-in (queued ahead of it, delivered after) is no evidence of leaving:
// the check-out waits for fixes at or after the check-in, and its dwell is never negative.
struct StaleFixCase {
  const char* name;
  int engine;
  // Five for the window, which must first push out the fix inside; one for the native engine.
  int farFixesToOut;  // after the fix inside
  bool checkInFix;    // the check-in carries its fix, taken a moment before it
};

class QLFenceCheckOutStaleFix : public ::testing::TestWithParam<StaleFixCase> {};

TEST_P(QLFenceCheckOutStaleFix, OnlyFixesFromTheCheckInOnCount) {
  const auto& c = GetParam();
  Harness h({.triggerEngine = [e = c.engine] { return e; }});
  // If these fixes still counted after the check-in, the window would already be full of far ones
  // and check out at once.
  for (int i = 0; i < 5; ++i) {  // the approach, far out: a full window
    h.manager->locationUpdated(fixAt(900, *h.clock));
    h.clock->advance(10);
  }
  Location approach = fixAt(900, *h.clock);
  // Delivered after the check-in but taken 5 s before it, so neither engine may act on it.
  approach.timestamp = Date{h.clock->now().secondsSinceReferenceDate - 5};
  std::optional<Location> own;
  if (c.checkInFix) {
    own = fixAt(0, *h.clock);
    // The check-in's own fix is also older than the entry, by 2 s, yet newer than the approach
    // fix. Carrying it must not change the result.
    own->timestamp = Date{h.clock->now().secondsSinceReferenceDate - 2};
  }
  h.manager->addPendingCheckOut(h.pendingFrom(0, own));
  h.manager->locationUpdated(approach);
  EXPECT_TRUE(h.recorder->checkOuts.empty());

  h.clock->advance(10);
  h.manager->locationUpdated(fixAt(0, *h.clock));
  for (int i = 1; i <= c.farFixesToOut; ++i) {
    h.clock->advance(60);
    h.manager->locationUpdated(fixAt(900, *h.clock));
    // Checked after every far fix, so a check-out that comes too early fails as well as one that
    // is missing.
    EXPECT_EQ(h.recorder->checkOuts.size(), i == c.farFixesToOut ? 1u : 0u) << "far fix " << i;
  }
  ASSERT_EQ(h.recorder->checkOuts.size(), 1u);
  const auto& exit = h.recorder->checkOuts[0];
  EXPECT_EQ(exit.locations.at(0).timestamp, h.clock->now());
  // Dwell runs from the check-in to the fix that checks out: 10 + 60 * 5 = 310 s for the window,
  // 10 + 60 = 70 s for the native engine.
  EXPECT_EQ(exit.dwellTime, 10.0 + 60.0 * c.farFixesToOut);
}

INSTANTIATE_TEST_SUITE_P(Engines, QLFenceCheckOutStaleFix,
                         ::testing::Values(StaleFixCase{"DefaultWindow", 0, 5, false},
                                           StaleFixCase{"DefaultWindowFromItsFix", 0, 5, true},
                                           StaleFixCase{"Native", 1, 1, false},
                                           StaleFixCase{"NativeFromItsFix", 1, 1, true}),
                         [](const auto& info) { return info.param.name; });

// Equality with the check-out distance checks out; a hair above it does not.
TEST(QLFenceCheckOutWindow, DistanceEqualToTheRequiredOneChecksOut) {
  for (int engine : {0, 1}) {
    for (bool equal : {true, false}) {
      // Serves only to stamp the fix that is measured; the distance depends on its position, not
      // its time.
      ManualClock clock;
      const double distance = circleDistance(fixAt(400, clock));
      // nextafter gives the next larger double, the smallest possible step above the distance, so
      // the two runs tell "at least" from "more than".
      const double required = equal ? distance : std::nextafter(distance, 1e9);
      // Both engines' distances are set to the same value, so whichever engine runs has to meet
      // it.
      Harness h({.triggerEngine = [engine] { return engine; },
                 .checkoutDistanceAccuracy = [required] { return required; },
                 .nativeCheckoutDistance = required});
      h.manager->addPendingCheckOut(h.pendingFrom(0));
      // Six fixes let the window engine evaluate once. The native engine checks out at the first,
      // and the other five must not add a second record.
      for (int i = 0; i < 6; ++i) h.manager->locationUpdated(fixAt(400, *h.clock));
      EXPECT_EQ(h.recorder->checkOuts.size(), equal ? 1u : 0u)
          << "engine " << engine << (equal ? " equal" : " above");
    }
  }
}

TEST(QLFenceCheckOutRegions, OnlyTheNativeEngineChecksOutReportedFences) {
  for (int engine : {0, 1}) {
    Harness h({.triggerEngine = [engine] { return engine; }});
    // The check-in's own fix is stamped now, 120 s after the entry, and the manager has seen no
    // other. That gives the dwell of 120 expected below.
    h.manager->addPendingCheckOut(h.pendingFrom(120, fixAt(0, *h.clock)));
    h.manager->hittingFencesAwaitingCheckOut({h.fence});
    EXPECT_EQ(h.recorder->checkOuts.size(), engine == 1 ? 1u : 0u) << "engine " << engine;
    if (engine == 1) {
      EXPECT_EQ(h.recorder->checkOuts[0].dwellTime, 120.0);
    }
  }
}

// The engine feeds the manager; disabled, it takes neither fixes nor region reports, and the
// check-in stays pending for when it is enabled again.
TEST(QLFenceCheckOutRegions, ADisabledManagerIgnoresItsFeedUntilEnabledAgain) {
  // The native engine is used because it would act on either feed at once, so an empty recorder
  // shows that both were ignored.
  Harness native({.triggerEngine = [] { return 1; }});
  ASSERT_TRUE(native.manager->enabled());
  native.manager->addPendingCheckOut(native.pendingFrom(120, fixAt(0, *native.clock)));
  native.manager->setEnabled(false);
  native.manager->locationUpdated(fixAt(1000, *native.clock));
  native.manager->hittingFencesAwaitingCheckOut({native.fence});
  EXPECT_TRUE(native.recorder->checkOuts.empty());
  EXPECT_TRUE(native.manager->isFenceCheckedIn(*native.fence));
  native.manager->setEnabled(true);
  // The region report alone now completes the check-out; no new fix is needed after enabling.
  native.manager->hittingFencesAwaitingCheckOut({native.fence});
  EXPECT_EQ(native.recorder->checkOuts.size(), 1u);

  Harness windowed;
  windowed.manager->setEnabled(false);
  windowed.manager->locationUpdated(fixAt(1000, *windowed.clock));
  // A fix that arrives while disabled must not enter the window either, or it would count once the
  // manager is enabled.
  EXPECT_EQ(windowed.manager->evaluationWindowSize(), 0u);
}

// Every check-out report, one line each.
class RecordingReporter final : public QLCheckOutReporter {
 public:
  void nativeFenceCheckedOut(const QLPendingCheckIn& pending, const Heading& bearing,
                             const Location&) override {
    // The native line carries no distances, which is how the tests tell it from the default
    // engine's.
    lines.push_back(fmt::format("native {} zone={} heading={}", pending.fenceId(), pending.zoneName,
                                bearing.magneticHeading));
  }
  void fenceCheckedOut(const QLPendingCheckIn& pending, double required, double distance,
                       const Heading& bearing, const Location&) override {
    // The distance is cut to three decimals, and the expected text is formatted the same way. A
    // whole number such as the required 50 prints without decimals.
    lines.push_back(fmt::format("fence {} zone={} required={} distance={:.3f} heading={}",
                                pending.fenceId(), pending.zoneName, required, distance,
                                bearing.magneticHeading));
  }
  void beaconCheckedOut(const QLPendingBeaconCheckIn& pending) override {
    lines.push_back(fmt::format("beacon {} zone={} proximity={}", pending.beaconId(),
                                pending.zoneName, pending.proximity));
  }
  std::vector<std::string> lines;
};

struct ReportCase {
  const char* name;
  int engine;
  int fixes;        // at 900 m east
  // When set, no fix is sent and the fixes count is not used.
  bool viaRegion;   // the region monitoring sensor reports the fence instead
  bool nativeLine;  // the native report, else the default engine's
};

class QLFenceCheckOutReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(QLFenceCheckOutReports, ReportEachCheckOutOnceWithItsDistances) {
  const auto& c = GetParam();
  auto reporter = std::make_shared<RecordingReporter>();
  Harness h(
      {.triggerEngine = [e = c.engine] { return e; },
       .currentHeading = [] { return std::optional<Heading>(Heading{.magneticHeading = 45}); },
       .reporter = reporter});
  // The check-in has no fix of its own, so in the region case the check-out happens without any
  // location at all.
  h.manager->addPendingCheckOut(h.pendingFrom(0));
  if (c.viaRegion) {
    h.manager->hittingFencesAwaitingCheckOut({h.fence});
  } else {
    for (int i = 0; i < c.fixes; ++i) h.manager->locationUpdated(fixAt(900, *h.clock));
  }
  // The 50 is the manager's default distance, since the settings above give none. The reported
  // distance is the gap between the circles, not the distance from the fence's centre.
  const std::string expected =
      c.nativeLine ? "native f-1 zone=Yard heading=45"
                   : fmt::format("fence f-1 zone=Yard required=50 distance={:.3f} heading=45",
                                 circleDistance(fixAt(900, *h.clock)));
  // Comparing the whole list also catches a second report or one of the wrong kind.
  EXPECT_EQ(reporter->lines, std::vector<std::string>{expected});
  EXPECT_EQ(h.recorder->checkOuts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, QLFenceCheckOutReports,
                         ::testing::Values(ReportCase{"DefaultEngineWindow", 0, 6, false, false},
                                           ReportCase{"NativeFix", 1, 1, false, true},
                                           ReportCase{"NativeRegion", 1, 0, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST(QLBeaconCheckOutReports, ABeaconNoLongerDetectedIsReportedWithItsProximity) {
  auto reporter = std::make_shared<RecordingReporter>();
  auto recorder = std::make_shared<RecordingBeaconCheckInRecorder>();
  auto clock = std::make_shared<ManualClock>();
  QLBeaconCheckOutManager manager(recorder, std::make_shared<FakeBeaconSensor>(), clock,
                                  {.reporter = reporter});
  manager.addPendingCheckOut({.checkInId = "c-1",
                              .beacon = std::make_shared<QLBeacon>(
                                  "b-1", "Door", "F7826DA6-4FA2-4E98-8024-BC5B71E0893E", 1, 7),
                              .zoneId = "z-1",
                              .zoneName = "Lobby",
                              .entryTimestamp = clock->now(),
                              .proximity = 3});
  // A default-constructed range entry carries no sighting of b-1, so the pending beacon counts as
  // left.
  manager.detectedBeaconRangesChanged(QLPBeaconSensor::BeaconRanges::value_type{});
  // The proximity of 3 is the one stored at check-in, as nothing detected supplies a newer one.
  EXPECT_EQ(reporter->lines, std::vector<std::string>{"beacon b-1 zone=Lobby proximity=3"});
  EXPECT_EQ(recorder->checkOuts.size(), 1u);
}

// A stored pending check-in found after a restart.
struct RestoreCase {
  const char* name;
  double age;  // seconds before now
  bool fenceInRuleSet;
  bool currentLocation;  // whether the location manager has a fix
  bool checksOut;
  // Held in the manager's memory, as opposed to storedAfter, which counts the recorder's records.
  // The two differ for a fence gone a full day: nothing is pending, but the record stays.
  std::size_t pendingAfter;  // pending check-outs held afterwards
  std::size_t storedAfter;
};

class QLFenceCheckOutRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(QLFenceCheckOutRestore, RestoresOrChecksOut) {
  const auto& c = GetParam();
  auto clock = std::make_shared<ManualClock>();
  std::optional<Location> current;
  if (c.currentLocation) current = fixAt(900, *clock);
  Harness h({.currentLocation = [current] { return current; }});
  // The stored fix lies 10 m from the centre and the current one, if present, 900 m, so the exit
  // distance shows which of them was used.
  h.recorder->stored.emplace_back(h.pendingFrom(c.age, fixAt(10, *h.clock)));
  std::vector<std::shared_ptr<QLRuleFence>> fences;
  if (c.fenceInRuleSet) fences.push_back(h.fence);

  h.manager->restorePendingCheckOuts(fences);

  ASSERT_EQ(h.recorder->checkOuts.size(), c.checksOut ? 1u : 0u);
  EXPECT_EQ(h.manager->checkIns().size(), c.pendingAfter);
  EXPECT_EQ(h.recorder->storedCount(), c.storedAfter);
  if (c.checksOut) {
    const auto& exit = h.recorder->checkOuts[0];
    ASSERT_EQ(exit.locations.size(), 1u);
    EXPECT_EQ(exit.locations[0].timestamp, h.clock->now());
    // An entry 30 s in the future gives 0, not -30.
    EXPECT_EQ(exit.dwellTime, std::max(0.0, c.age));
    // Without a current fix the check-in's position stands in: 10 m inside the fence.
    EXPECT_NEAR(exit.distanceAtExit, c.currentLocation ? 800.0 : -90.0, 0.5);
  }
}

// A fence still in the rule set waits for its check-out whatever the age shown here. For a missing
// fence the limit is one day, 86400 s, and is exclusive: 86399 checks out, 86400 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, QLFenceCheckOutRestore,
    ::testing::Values(RestoreCase{"FencePresentAwaitsCheckOut", 86400, true, true, false, 1, 1},
                      RestoreCase{"GoneAJustUnderADayChecksOut", 86399, false, true, true, 0, 0},
                      RestoreCase{"GoneADayIsLeftStored", 86400, false, true, false, 0, 1},
                      RestoreCase{"NoFixUsesTheCheckInsPosition", 3600, false, false, true, 0, 0},
                      RestoreCase{"EntryAfterNowDwellsZero", -30, false, true, true, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(QLFenceCheckOutRestore, AnUnreadableRecordIsSkipped) {
  Harness h;
  // The store yields either a check-in or an error per record. The bad one comes first, so the
  // loop has to go on past it to reach the good one.
  h.recorder->stored.emplace_back(std::unexpected(Error{"Store", 3, "truncated record"}));
  h.recorder->stored.emplace_back(h.pendingFrom(60));
  h.manager->restorePendingCheckOuts({h.fence});
  EXPECT_EQ(h.manager->checkIns().size(), 1u);
  // Both records remain: the unreadable one is not deleted, and the restored one stays stored
  // until it checks out.
  EXPECT_EQ(h.recorder->storedCount(), 2u);
}

TEST(QLFenceCheckOutRestore, ACheckOutWithoutAnyFixUsesTheLastOneSeen) {
  Harness h({.triggerEngine = [] { return 1; }});
  h.manager->locationUpdated(fixAt(40, *h.clock));  // inside: no check-out
  h.manager->addPendingCheckOut(h.pendingFrom(0, fixAt(0, *h.clock)));
  h.clock->advance(300);
  h.manager->hittingFencesAwaitingCheckOut({h.fence});
  ASSERT_EQ(h.recorder->checkOuts.size(), 1u);
  // 40 - 100 = -60 m, so the fix the manager saw wins over the check-in's own at the centre, which
  // would give -100.
  EXPECT_NEAR(h.recorder->checkOuts[0].distanceAtExit, -60.0, 0.5);
  EXPECT_EQ(h.recorder->checkOuts[0].dwellTime, 0.0);  // the last fix predates the check-in
}

TEST(QLProximity, NamesAndRequirements) {
  struct Name {
    QLProximity proximity;
    std::string_view text;
  };
  // Values outside 1 to 3, including negative ones, share the name for 0.
  for (const auto& [p, text] : std::vector<Name>{{1, "Immediate"},
                                                 {2, "Near"},
                                                 {3, "Far"},
                                                 {0, "Unknown"},
                                                 {-1, "Unknown"},
                                                 {4, "Unknown"}})
    EXPECT_EQ(QLStringForQLProximity(p), text) << p;

  struct Within {
    QLProximity proximity, required;
    bool within;
  };
  // With a required level of 1 to 3, the proximity must be known and no larger: 2 is within 2 but
  // not within 1, and 0 is not within 3. A required 0 or 4 sets no limit in these rows, so even an
  // unknown proximity passes.
  for (const auto& [p, r, within] : std::vector<Within>{{1, 1, true},
                                                        {2, 1, false},
                                                        {2, 2, true},
                                                        {3, 2, false},
                                                        {3, 3, true},
                                                        {0, 3, false},
                                                        {0, 0, true},
                                                        {0, 4, true},
                                                        {3, 0, true}})
    EXPECT_EQ(QLWithinProximity(p, r), within) << p << " within " << r;
}

TEST(QLZantheQueue, OneQueueRunningTasksInOrder) {
  EXPECT_EQ(QLZantheQueue(), QLZantheQueue());
  EXPECT_EQ(QLZantheQueue()->label(), "QLZantheSDK Queue");
  std::vector<int> order;  // touched only by the queue's tasks until the sync below returns
  // An empty task must be accepted and must not stop the tasks queued after it.
  QLBeginDispatchZantheQueue(nullptr);
  QLBeginDispatchZantheQueue([&] { order.push_back(1); });
  QLBeginDispatchZantheQueue([&] { order.push_back(2); });
  // Waits until the tasks queued before it have run. They hold a reference to the local vector, so
  // the test may neither read it nor return earlier.
  QLZantheQueue()->sync([] {});
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace zanthe
