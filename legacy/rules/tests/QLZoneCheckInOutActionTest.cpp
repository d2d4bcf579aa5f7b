#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/rules/QLRuleModelNotation.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"
#include "legacy/rules/tests/ZoneWalkRig.hpp"
#include "testing/RecordingCheckInRecorder.hpp"

namespace zanthe {
namespace {

using testing_rules::at;
using testing_rules::depotFence;
using testing_rules::doorBeacon;
using testing_rules::kBeaconUuid;
using testing_rules::kYardZone;
using testing_rules::notifyWith;
using testing_rules::yardZone;
using testing_rules::ZoneWalkRig;
using Method = QLPLocationDelegate::Method;
using Lines = std::vector<std::string>;

constexpr std::initializer_list<double> kIn = {-400.0, -200.0, 0.0, 20.0, 40.0};
constexpr std::initializer_list<double> kOut = {300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0};

std::string zoneText() {
  return std::string(kYardZone) + "/Yard";
}

long long secondsAt(const ZoneWalkRig& rig, double minutesFromNow) {
  return static_cast<long long>(rig.clock->now().secondsSinceReferenceDate + 60 * minutesFromNow);
}

struct FenceRig {
  explicit FenceRig(QLArray::Items actions) {
    rig.setRules({ZoneWalkRig::fenceRule(depotFence(), std::move(actions))});
  }
  std::shared_ptr<RecordingCheckInRecorder> recorder = std::make_shared<RecordingCheckInRecorder>();
  ZoneWalkRig rig{recorder};
};

TEST(QLZoneCheckInOutWalk, OneCheckInAndOneCheckOutThroughTheFence) {
  FenceRig f({yardZone(), notifyWith("offer", "coffee")});
  auto& rig = f.rig;
  const long long outAt = secondsAt(rig, 9);  // the tenth fix
  rig.walk(kIn);
  EXPECT_EQ(
      rig.host->take(),
      Lines{fmt::format("in fence@location Depot zone={} out=1 data=offer:coffee", zoneText())});
  EXPECT_EQ(f.recorder->storedCount(), 1u);
  EXPECT_TRUE(rig.fenceManager->isCheckOutPending().get());

  rig.walk(kOut);
  // In at the third fix, out at the tenth (the first whose window is all clear): seven minutes.
  EXPECT_EQ(rig.host->take(),
            Lines{fmt::format("out fence Depot zone={} at={} minutes=7 data=offer:coffee",
                              zoneText(), outAt)});
  ASSERT_EQ(f.recorder->checkIns.size(), 1u);
  ASSERT_EQ(f.recorder->checkOuts.size(), 1u);
  EXPECT_EQ(f.recorder->checkOuts[0].dwellTime, 420.0);
  EXPECT_EQ(f.recorder->checkIns[0].zoneId, kYardZone);
  EXPECT_EQ(f.recorder->storedCount(), 0u);
  EXPECT_FALSE(rig.fenceManager->isCheckOutPending().get());

  // Both calls carry the zone as the rule set describes it.
  for (const QLZoneInfo& zone : rig.host->zones()) {
    EXPECT_EQ(zone.zoneDescription, "Loading yard");
    ASSERT_EQ(zone.fences.size(), 1u);
    EXPECT_EQ(zone.fences[0]->name(), "Depot");
    EXPECT_EQ(zone.customData.at("offer"), "coffee");
  }
}

TEST(QLZoneCheckInOutWalk, AFenceAwaitingItsCheckOutIsNotCheckedInAgain) {
  FenceRig f({yardZone()});
  // Out of the fence but not far enough to check out, then back in.
  f.rig.walk({-400.0, 0.0, 150.0, 150.0, 0.0});
  EXPECT_EQ(f.recorder->checkIns.size(), 1u);
  EXPECT_EQ(f.rig.host->take().size(), 1u);
  EXPECT_EQ(f.recorder->storedCount(), 1u);
}

TEST(QLZoneCheckInOutWalk, AFailedSaveIsRetriedUntilStored) {
  FenceRig f({yardZone()});
  f.recorder->failNextSaves(2);
  f.rig.walk({-400.0, 0.0});
  EXPECT_EQ(f.recorder->storedCount(), 0u);
  const auto retry = [&] {
    return f.rig.environment->pendingEventSaver->retryUnsaved(
        f.recorder.get(), f.rig.fenceManager.get(), nullptr, nullptr);
  };
  EXPECT_EQ(retry(), 1u);  // second failure
  EXPECT_EQ(retry(), 0u);
  EXPECT_EQ(f.recorder->storedCount(), 1u);
  // Still checked in: the check-in was not lost while the store failed.
  EXPECT_TRUE(f.rig.fenceManager->isFenceCheckedIn(*f.rig.ruleSet->fences()[0]));
}

struct FlagsCase {
  const char* name;
  bool checkOut;
  bool notifyApplication;
  Lines host;  // {0}: the zone text, {1}: the time of the check-out
  std::size_t postedIns;
  std::size_t postedOuts;
  std::size_t storedAfterEntry;
};

class QLZoneCheckInOutFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(QLZoneCheckInOutFlags, DecideWhatIsStoredPostedAndTold) {
  const FlagsCase& c = GetParam();
  FenceRig f({yardZone(c.checkOut, c.notifyApplication)});
  const long long outAt = secondsAt(f.rig, 9);
  f.rig.walk(kIn);
  EXPECT_EQ(f.recorder->storedCount(), c.storedAfterEntry);
  EXPECT_EQ(f.rig.fenceManager->isCheckOutPending().get(), c.storedAfterEntry > 0);
  f.rig.walk(kOut);
  Lines expected;
  for (const auto& line : c.host) {
    expected.push_back(fmt::format(fmt::runtime(line), zoneText(), outAt));
  }
  EXPECT_EQ(f.rig.host->take(), expected);
  EXPECT_EQ(f.recorder->checkIns.size(), c.postedIns);
  EXPECT_EQ(f.recorder->checkOuts.size(), c.postedOuts);
  EXPECT_EQ(f.recorder->storedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLZoneCheckInOutFlags,
    ::testing::Values(
        FlagsCase{"CheckOutAndNotify",
                  true,
                  true,
                  {"in fence@location Depot zone={0} out=1 data=",
                   "out fence Depot zone={0} at={1} minutes=7 data="},
                  1,
                  1,
                  1},
        FlagsCase{"CheckOutSilently", true, false, {}, 1, 1, 1},
        FlagsCase{
            "NoCheckOut", false, true, {"in fence@location Depot zone={0} out=0 data="}, 1, 0, 0},
        FlagsCase{"NeitherPostsTheEntryOnly", false, false, {}, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SuppressionCase {
  const char* name;
  double suppressionSeconds;
  double pauseSeconds;  // after the check-out, before walking back in
  std::size_t checkIns;
};

class QLZoneCheckInOutSuppression : public ::testing::TestWithParam<SuppressionCase> {};

TEST_P(QLZoneCheckInOutSuppression, KeepsTheZoneQuietForItsWindow) {
  const SuppressionCase& c = GetParam();
  FenceRig f({yardZone(true, true, c.suppressionSeconds)});
  f.rig.walk(kIn);
  f.rig.walk(kOut);
  ASSERT_EQ(f.recorder->checkOuts.size(), 1u);
  f.rig.clock->advance(c.pauseSeconds);
  // The first fix lifts an expired window, the second is evaluated outside, the third inside.
  f.rig.walk({900.0, 900.0, 0.0});
  EXPECT_EQ(f.recorder->checkIns.size(), c.checkIns);
  EXPECT_EQ(f.rig.host->take().size(), c.checkIns + 1);  // and the one check-out
}

INSTANTIATE_TEST_SUITE_P(Cases, QLZoneCheckInOutSuppression,
                         ::testing::Values(SuppressionCase{"NoWindow", 0, 0, 2},
                                           SuppressionCase{"InsideTheWindow", 3600, 0, 1},
                                           SuppressionCase{"AfterTheWindow", 3600, 3600, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QLZoneCheckInOutSuppression, AlsoQuietsTheNamedRulesAndReleasesThemTogether) {
  auto zone = yardZone(true, true, 600);
  auto other = ZoneWalkRig::fenceRule(
      std::make_shared<QLRuleFence>("f-2", "Gate", QLFence::kHighAccuracy,
                                    std::make_shared<QLCircle>(QLPoint(11.0, 51.0), 50.0)),
      QLArray::Items{});
  zone->setSuppressRules({other});
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  rig.setRules({ZoneWalkRig::fenceRule(depotFence(), {zone}), other});
  rig.walk({-400.0, 0.0});
  // The window is stored, so a restart keeps the zone quiet until it ends.
  ASSERT_EQ(rig.store.inserted.size(), 1u);
  EXPECT_EQ(rig.store.inserted[0].zoneId, kYardZone);
  EXPECT_EQ(rig.store.inserted[0].expiryDate.secondsSinceReferenceDate,
            rig.clock->now().secondsSinceReferenceDate - 60 + 600);
  const auto state = rig.evaluator.ruleSetState();
  EXPECT_TRUE(state->isRuleSuppressed(*other));
  EXPECT_TRUE(state->isRuleSuppressed(*rig.ruleSet->rules()[0]));
  rig.clock->advance(600);
  rig.walk(0.0);
  EXPECT_FALSE(state->isRuleSuppressed(*other));
  EXPECT_FALSE(state->isRuleSuppressed(*rig.ruleSet->rules()[0]));
}

std::vector<std::shared_ptr<const QLBeaconSensorSetting>> inRange(
    const std::shared_ptr<QLBeacon>& beacon, int proximity) {
  return {std::make_shared<QLBeaconSensorSetting>(beacon, proximity)};
}

TEST(QLZoneCheckInOutBeacon, ChecksInAndOutWithTheProximityOfTheCheckIn) {
  auto recorder = std::make_shared<RecordingCheckInRecorder>();
  ZoneWalkRig rig(recorder);
  const auto door = doorBeacon();
  rig.setRules({ZoneWalkRig::beaconRule(door, {yardZone(), notifyWith("floor", "2")})});
  rig.walk(0.0);
  // Another beacon first, then the door twice: the door's first sighting counts.
  rig.sight({{kBeaconUuid, 1, 8, 1}, {kBeaconUuid, 1, 7, 2}, {kBeaconUuid, 1, 7, 3}},
            inRange(door, 2));
  EXPECT_EQ(rig.host->take(),
            Lines{fmt::format("in beacon@location Door zone={} proximity=2 out=1 data=floor:2",
                              zoneText())});
  ASSERT_EQ(rig.beaconRecorder->checkIns.size(), 1u);
  EXPECT_EQ(rig.beaconRecorder->checkIns[0].proximity, 2);
  EXPECT_EQ(rig.beaconRecorder->stored.size(), 1u);
  EXPECT_TRUE(rig.beaconManager->isBeaconCheckedIn(*door));
  EXPECT_TRUE(recorder->checkIns.empty());

  // Fixes go on while the door is in range; the check-out takes the last of them.
  rig.walk({0.0, 0.0, 0.0, 0.0, 0.0});
  const long long outAt = secondsAt(rig, -1);
  rig.sight({}, {});
  EXPECT_EQ(rig.host->take(),
            Lines{fmt::format("out beacon Door zone={} proximity=2 at={} minutes=5 data=floor:2",
                              zoneText(), outAt)});
  EXPECT_EQ(rig.beaconRecorder->checkOuts.size(), 1u);
  EXPECT_TRUE(rig.beaconRecorder->stored.empty());
}

struct FormCase {
  const char* name;
  bool beacon;
  std::set<Method> implemented;
  const char* expected;  // the start of the one line, or "" for no call
};

class QLApplicationNotificationForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(QLApplicationNotificationForms, CallTheFormTheDelegateImplements) {
  const FormCase& c = GetParam();
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  rig.host->implementOnly(c.implemented);
  QLApplicationNotificationAction::SpatialObject object;
  if (c.beacon) {
    object = std::shared_ptr<const QLBeacon>(doorBeacon());
  } else {
    object = std::shared_ptr<const QLRuleFence>(depotFence());
  }
  QLApplicationNotificationAction().notifyCheckIn(*rig.environment, object, yardZone()->zoneInfo(),
                                                  Location{}, Date{}, 3, true);
  EXPECT_EQ(rig.mainQueue->runAll(), 1u);
  const auto lines = rig.host->take();
  if (std::string(c.expected).empty()) {
    EXPECT_TRUE(lines.empty());
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(c.expected)) << lines[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLApplicationNotificationForms,
    ::testing::Values(
        FormCase{"FenceBothPrefersLocation",
                 false,
                 {Method::didCheckIntoFenceAtLocation, Method::didCheckIntoFenceAtCoordinate},
                 "in fence@location"},
        FormCase{"FenceCoordinateOnly",
                 false,
                 {Method::didCheckIntoFenceAtCoordinate},
                 "in fence@coordinate Depot"},
        FormCase{"FenceNeither", false, {Method::didCheckIntoBeaconAtLocation}, ""},
        FormCase{"BeaconBothPrefersLocation",
                 true,
                 {Method::didCheckIntoBeaconAtLocation, Method::didCheckIntoBeaconOnDate},
                 "in beacon@location Door"},
        FormCase{"BeaconDateOnly",
                 true,
                 {Method::didCheckIntoBeaconOnDate},
                 "in beacon@date Door zone="
                 "6F1C2B1E-8D4A-4D0E-9A57-2F9E0C1B7A11/Yard proximity=3"},
        FormCase{"BeaconNeither", true, {Method::didCheckIntoFenceAtLocation}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QLApplicationNotificationCalls, ReadTheCustomDataAndDelegateWhenTheyRun) {
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  const auto notify = notifyWith("offer", "tea");
  const auto first = rig.host;
  notify->notifyCheckIn(*rig.environment, std::shared_ptr<const QLRuleFence>(depotFence()),
                        QLZoneInfo{.ID = "z"}, Location{}, Date{}, 0, false);
  notify->customData()->set("offer", QLString::make("coffee"));
  notify->customData()->set("count", QLNumber::makeInteger(3));
  rig.host = std::make_shared<RecordingPLocationDelegate>();  // the host swaps its delegate
  rig.mainQueue->runAll();
  EXPECT_TRUE(first->take().empty());
  EXPECT_EQ(rig.host->take(),
            Lines{"in fence@location Depot zone=z/ out=0 data=count:3,offer:coffee"});
}

TEST(QLApplicationNotificationCalls, ACheckOutWithoutLocationsIsDatedNow) {
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  const QLPendingCheckIn pending{
      .checkInId = "c",
      .fence = depotFence(),
      .zoneId = "z",
      .zoneName = "Yard",
      .entryTimestamp = Date{rig.clock->now().secondsSinceReferenceDate - 150},
      .lastLocation = std::nullopt};
  const long long now = secondsAt(rig, 0);
  QLApplicationNotificationAction().firedByCheckOut(*rig.environment, QLFenceExit{}, pending,
                                                    QLZoneInfo{.ID = "z", .name = "Yard"});
  rig.mainQueue->runAll();
  EXPECT_EQ(rig.host->take(),
            Lines{fmt::format("out fence Depot zone=z/Yard at={} minutes=2 data=", now)});
}

TEST(QLApplicationNotificationCalls, ARuleWithoutAZoneActionTellsEveryCrossing) {
  ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
  rig.setRules({ZoneWalkRig::fenceRule(depotFence(), {notifyWith("k", "v")})});
  rig.walk({-400.0, 0.0, 300.0, 0.0});
  EXPECT_EQ(rig.host->take(), (Lines{"in fence@location Depot zone=/ out=0 data=k:v",
                                     "in fence@location Depot zone=/ out=0 data=k:v"}));
  EXPECT_FALSE(rig.fenceManager->isCheckOutPending().get());
}

// The filter walk over a rule's tree, after one evaluation of its beacon filters.
struct WalkCase {
  const char* name;
  std::function<QLFilterPtr(const std::shared_ptr<QLBeaconFilter>&)> tree;
  std::vector<QLBeaconSighting> seen;
  const char* object;  // the name of the spatial object found, "" for none
  QLProximity proximity;
};

class QLFiredRuleWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(QLFiredRuleWalk, FindsTheFirstFenceOrBeacon) {
  const WalkCase& c = GetParam();
  auto beaconFilter = std::make_shared<QLBeaconFilter>(doorBeacon(), 0);
  auto provider = std::make_shared<testing_rules::ValueProvider>();
  provider->set(c.seen);
  beaconFilter->setCriterionProvider(provider, QLCriterionKeyBeacons, "beacons");
  beaconFilter->evaluate({Date{}});
  const auto rule = QLRule::ruleWithFilter(c.tree(beaconFilter), QLArray::Items{});
  const QLFiredRule fired = QLFiredRule::of(*rule);
  const std::string found = fired.fence    ? fired.fence->name()
                            : fired.beacon ? fired.beacon->name()
                                           : std::string();
  EXPECT_EQ(found, c.object);
  EXPECT_EQ(fired.proximity, c.proximity);
}

QLFilterPtr speedOnly() {
  return std::make_shared<QLSpeedFilter>(QLRangeSet());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLFiredRuleWalk,
    ::testing::Values(
        WalkCase{"BeaconBeforeFence",
                 [](const auto& b) {
                   return std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
                       speedOnly(), b, std::make_shared<QLFenceFilter>(depotFence())});
                 },
                 {{kBeaconUuid, 1, 7, 3}},
                 "Door",
                 3},
        WalkCase{"FenceBeforeBeacon",
                 [](const auto& b) {
                   return std::make_shared<QLCompositeFilter>(
                       std::vector<QLFilterPtr>{std::make_shared<QLFenceFilter>(depotFence()), b});
                 },
                 {{kBeaconUuid, 1, 7, 3}},
                 "Depot",
                 0},
        WalkCase{"FirstOfSeveralSightingsOfTheBeacon",
                 [](const auto& b) { return b; },
                 {{kBeaconUuid, 1, 7, 3}, {kBeaconUuid, 1, 7, 1}},
                 "Door",
                 3},
        WalkCase{"UpperAndLowerCaseUuidAreOneBeacon",
                 [](const auto& b) { return b; },
                 {{"f7826da6-4fa2-4e98-8024-bc5b71e0893e", 1, 7, 2}},
                 "Door",
                 2},
        WalkCase{"NoSightingOfTheBeaconKeepsUnknown",
                 [](const auto& b) { return b; },
                 {{kBeaconUuid, 2, 7, 1}},
                 "Door",
                 0},
        WalkCase{"NoFenceOrBeacon", [](const auto&) { return speedOnly(); }, {}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QLZoneCheckInOutFire, ARuleWithoutFenceOrBeaconChecksNothingIn) {
  auto recorder = std::make_shared<RecordingCheckInRecorder>();
  ZoneWalkRig rig(recorder);
  const auto zone = yardZone();
  const auto rule = QLRule::ruleWithFilter(speedOnly(), QLArray::Items{zone});
  rig.setRules({rule});
  zone->firedByRuleEvaluator(rig.evaluator, {rule});
  rig.mainQueue->runAll();
  EXPECT_TRUE(recorder->checkIns.empty());
  EXPECT_FALSE(rig.fenceManager->isCheckOutPending().get());
  EXPECT_TRUE(rig.host->take().empty());
}

TEST(QLRuleSetZoneInfos, OneZonePerIdentifierWithItsFencesBeaconsAndCustomData) {
  auto gate = std::make_shared<QLRuleFence>("f-2", "Gate", 0,
                                            std::make_shared<QLCircle>(QLPoint(11, 51), 20));
  auto other = yardZone();
  other->setZoneId("z-2");
  other->setZoneName("Shop");
  const auto set = QLRuleSet::ruleSetWithRules({
      ZoneWalkRig::fenceRule(depotFence(), {yardZone()}),
      ZoneWalkRig::beaconRule(doorBeacon(), {yardZone(), notifyWith("floor", "2")}),
      ZoneWalkRig::fenceRule(depotFence(), {yardZone(), notifyWith("floor", "9")}),
      ZoneWalkRig::fenceRule(gate, {other}),
      ZoneWalkRig::fenceRule(gate, {notifyWith("no", "zone")}),
  });
  const auto zones = set->createZoneInfos();
  ASSERT_EQ(zones.size(), 2u);
  const auto yard = zones.find(QLZoneInfo{.ID = kYardZone});
  ASSERT_NE(yard, zones.end());
  EXPECT_EQ(yard->name, "Yard");
  EXPECT_EQ(yard->zoneDescription, "Loading yard");
  EXPECT_EQ(yard->customData, (QLPLocationDelegate::CustomData{{"floor", "2"}}));
  ASSERT_EQ(yard->fences.size(), 2u);  // the same fence named twice is one object each time
  ASSERT_EQ(yard->beacons.size(), 1u);
  EXPECT_EQ(yard->beacons[0]->name(), "Door");
  const auto shop = zones.find(QLZoneInfo{.ID = "z-2"});
  ASSERT_NE(shop, zones.end());
  EXPECT_EQ(shop->name, "Shop");
  ASSERT_EQ(shop->fences.size(), 1u);
  EXPECT_TRUE(shop->customData.empty());
}

TEST(QLZoneCheckInOutNotation, AServedRuleSetWithTheActionsRoundTrips) {
  auto zone = yardZone(false, true, 900);
  auto quiet = ZoneWalkRig::fenceRule(depotFence(), QLArray::Items{});
  zone->setSuppressRules({quiet});
  auto notify = notifyWith("offer", "coffee");
  notify->customData()->set("count", QLNumber::makeInteger(3));
  const auto set =
      QLRuleSet::ruleSetWithRules({ZoneWalkRig::fenceRule(depotFence(), {zone, notify}), quiet});
  QLKorvaneStringConfiguration configuration(QLRuleModelNotation::typeRegistry());
  const auto text = configuration.notationStringForObject(QLObjectPtr(set));
  ASSERT_TRUE(text.has_value()) << text.error().localizedDescription;
  const auto read = configuration.objectForNotationString(*text);
  ASSERT_TRUE(read.has_value()) << read.error().localizedDescription;
  const auto copy = std::dynamic_pointer_cast<QLRuleSet>(objectOf(*read));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->rules().size(), 2u);
  EXPECT_TRUE(QLDeepComparison(copy->rules()[0].get(), set->rules()[0].get()));
  EXPECT_TRUE(QLDeepComparison(copy->rules()[1].get(), set->rules()[1].get()));
  const QLFiredRule fired = QLFiredRule::actionsOf(*copy->rules()[0]);
  ASSERT_NE(fired.zoneAction, nullptr);
  EXPECT_FALSE(fired.zoneAction->checkOut());
  EXPECT_TRUE(fired.zoneAction->notifyApplication());
  EXPECT_EQ(fired.zoneAction->suppressionSeconds(), 900);
  EXPECT_EQ(fired.zoneAction->zoneDescription(), "Loading yard");
  ASSERT_EQ(fired.zoneAction->suppressRules().size(), 1u);
  // A reference to the rule of the same graph, not a copy of it.
  EXPECT_EQ(fired.zoneAction->suppressRules()[0], copy->rules()[1]);
  ASSERT_NE(fired.notificationAction, nullptr);
  EXPECT_EQ(fired.notificationAction->customDataValues(),
            (QLPLocationDelegate::CustomData{{"count", "3"}, {"offer", "coffee"}}));
}

TEST(QLZoneCheckInOutNotation, ReadsTheActionAsTheBackendWritesIt) {
  QLKorvaneStringConfiguration configuration(QLRuleModelNotation::typeRegistry());
  const auto read = configuration.objectForNotationString(
      R"({"@class":"QLZoneCheckInOutAction","@id":"1","ID":"a-9","checkOut":false,)"
      R"("notifyApplication":false,"suppressionSeconds":120.5,"zoneId":"z-9",)"
      R"("zoneName":"Dock","zoneDescription":"North dock"})");
  ASSERT_TRUE(read.has_value()) << read.error().localizedDescription;
  const auto action = std::dynamic_pointer_cast<QLZoneCheckInOutAction>(objectOf(*read));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->ID(), "a-9");
  EXPECT_FALSE(action->checkOut());
  EXPECT_FALSE(action->notifyApplication());
  EXPECT_EQ(action->suppressionSeconds(), 120.5);
  EXPECT_EQ(action->zoneInfo().ID, "z-9");
  EXPECT_EQ(action->zoneInfo().name, "Dock");
  EXPECT_EQ(action->zoneInfo().zoneDescription, "North dock");
}

}  // namespace
}  // namespace zanthe
