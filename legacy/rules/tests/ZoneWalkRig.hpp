// ZoneWalkRig: the check-in path of one rule set as the engine wires it — fixes into the fence
// check-out manager, the fence tracker and the rule evaluator's location criterion, beacon
// sightings into its beacon criterion; the evaluator fires the rules' actions through an action
// environment whose check-out managers, recorders, host delegate, notices and URL opener the test
// reads. Manual clock
// and main queue: `walk` moves the clock a minute per fix and runs the main queue.
//
//   ZoneWalkRig rig(std::make_shared<RecordingCheckInRecorder>());
//   rig.setRules({rig.fenceRule(zone, notify)});
//   for (double east : {-400.0, 0.0}) rig.walk(east);
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLFiredRule.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/tests/CriterionFixtures.hpp"
#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/FakeUrlOpener.hpp"
#include "testing/FakeUserNotices.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/RecordingBeaconCheckInRecorder.hpp"
#include "testing/RecordingPLocationDelegate.hpp"

namespace zanthe::testing_rules {

inline constexpr double kWalkLon = 10.0;
inline constexpr double kWalkLat = 50.0;
inline constexpr const char* kYardZone = "6F1C2B1E-8D4A-4D0E-9A57-2F9E0C1B7A11";

// The zone of a rule set by its check-in/out actions, as the engine answers it.
class ZoneLookup final : public QLPRuleEvaluatorEngine {
 public:
  QLRuleSet::Rules ruleSetForZone(const std::string& zoneId) const override {
    QLRuleSet::Rules rules;
    if (!ruleSet) return rules;
    for (const auto& rule : ruleSet->rules()) {
      const auto fired = QLFiredRule::actionsOf(*rule);
      if (fired.zoneAction && fired.zoneAction->zoneId() == zoneId) rules.push_back(rule);
    }
    return rules;
  }
  std::shared_ptr<const QLRuleSet> ruleSet;
};

// No stored zone records at the start; keeps those inserted.
class EmptyZoneStore final : public QLPZoneRecordStore {
 public:
  void insertZoneJustTriggered(const ZoneJustTriggeredRecord& record) override {
    inserted.push_back(record);
  }
  std::vector<ZoneJustTriggeredRecord> inserted;
  void getAllZonesJustTriggered(
      std::function<void(std::vector<ZoneJustTriggeredRecord>)> completion) override {
    completion({});
  }
  void removeZoneJustTriggeredById(const Uuid&, std::function<void()> completion) override {
    completion();
  }
  std::vector<std::string> getAllDisabledZones() override { return {}; }
  void removeStaleNotifications(std::function<void()> completion) override { completion(); }
};

class NoDispatcher final : public QLPStoredNotificationDispatcher {
 public:
  void sendDispatchNotifications() override {}
};

class WalkDependencies final : public QLPRuleDependencyProvider {
 public:
  std::shared_ptr<QLPCriterionProvider> criterionProviderForCriterionKey(
      QLCriterionKey key) override {
    if (key == QLCriterionKeyLocation) return location;
    if (key == QLCriterionKeyBeacons) return beacons;
    return nullptr;
  }
  std::string valueKeyForCriterionKey(QLCriterionKey key) override { return key; }
  std::shared_ptr<ValueProvider> location = std::make_shared<ValueProvider>();
  std::shared_ptr<ValueProvider> beacons = std::make_shared<ValueProvider>();
};

inline std::shared_ptr<QLRuleFence> depotFence() {
  return std::make_shared<QLRuleFence>(
      "f-1", "Depot", QLFence::kHighAccuracy,
      std::make_shared<QLCircle>(QLPoint(kWalkLon, kWalkLat), 100.0));
}

inline std::shared_ptr<QLBeacon> doorBeacon() {
  return std::make_shared<QLBeacon>("b-1", "Door", kBeaconUuid, 1, 7);
}

inline std::shared_ptr<QLZoneCheckInOutAction> yardZone(bool checkOut = true,
                                                        bool notifyApplication = true,
                                                        double suppressionSeconds = 0) {
  auto action = std::make_shared<QLZoneCheckInOutAction>("a-zone");
  action->setZoneId(kYardZone);
  action->setZoneName("Yard");
  action->setZoneDescription("Loading yard");
  action->setCheckOut(checkOut);
  action->setNotifyApplication(notifyApplication);
  action->setSuppressionSeconds(suppressionSeconds);
  return action;
}

inline std::shared_ptr<QLApplicationNotificationAction> notifyWith(std::string key,
                                                                   std::string value) {
  auto action = std::make_shared<QLApplicationNotificationAction>("a-notify");
  action->customData()->set(std::move(key), QLString::make(std::move(value)));
  return action;
}

class ZoneWalkRig {
 public:
  // `beacons`: where beacon check-ins go; `beaconRecorder` when null.
  explicit ZoneWalkRig(std::shared_ptr<QLCheckInRecorder> recorder,
                       std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(),
                       std::shared_ptr<QLBeaconCheckInRecorder> beacons = nullptr)
      : clock(std::move(clock)), recorder(std::move(recorder)) {
    if (!beacons) beacons = beaconRecorder;
    fenceManager = std::make_shared<QLRuleFenceCheckOutManager>(
        this->recorder, this->clock, QLRuleFenceCheckOutManager::Settings{});
    beaconManager = std::make_shared<QLBeaconCheckOutManager>(beacons, beaconSensor, this->clock,
                                                              QLBeaconCheckOutManager::Settings{});
    tracker = std::make_shared<QLRuleFenceTracker>(
        fenceManager, QLRuleFenceTracker::Settings{.queue = std::make_shared<ManualExecutor>()});
    environment = std::make_shared<QLActionEnvironment>(
        QLActionEnvironment{.checkInRecorder = this->recorder,
                            .beaconCheckInRecorder = beacons,
                            .fenceCheckOutManager = fenceManager,
                            .beaconCheckOutManager = beaconManager,
                            .locationDelegate = [this] { return host; },
                            .mainQueue = mainQueue,
                            .currentLocation = [this] { return lastFix; },
                            .clock = this->clock,
                            .notices = notices,
                            .urlOpener = opener,
                            .displayName = "Yard Guide"});
    fenceManager->setActionEnvironment(environment);
    beaconManager->setActionEnvironment(environment);
    evaluator.setActionEnvironment(environment);
    evaluator.setDependencyProvider(deps);
    evaluator.setEnabled(true);
  }

  // The rule set handed over in the engine's order.
  void setRules(QLRuleSet::Rules rules) {
    ruleSet = QLRuleSet::ruleSetWithRules(std::move(rules));
    zones.ruleSet = ruleSet;
    evaluator.setRuleSet(ruleSet);
    fenceManager->setRuleSet(ruleSet);
    beaconManager->setRuleSet(ruleSet);
    tracker->setFences(ruleSet->fences());
    tracker->setEnabled(true);
  }

  // A rule set handed over again while the rig runs, in the engine's order: the evaluator first,
  // then each check-out manager forgets its check-outs and takes back the stored ones before the
  // trackers get the set.
  void handOver(QLRuleSet::Rules rules) {
    ruleSet = QLRuleSet::ruleSetWithRules(std::move(rules));
    zones.ruleSet = ruleSet;
    evaluator.setRuleSet(ruleSet);
    fenceManager->setRuleSet(ruleSet);
    fenceManager->clearAllPendingCheckOuts();
    fenceManager->restorePendingCheckOuts(ruleSet->fences());
    tracker->setFences(ruleSet->fences());
    beaconManager->setRuleSet(ruleSet);
    beaconManager->clearAllPendingCheckOuts();
    beaconManager->restorePendingCheckOuts(ruleSet->beaconFilters());
  }

  static std::shared_ptr<QLRule> fenceRule(std::shared_ptr<QLRuleFence> fence,
                                           QLArray::Items actions) {
    return QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(std::move(fence)),
                                  std::move(actions));
  }
  static std::shared_ptr<QLRule> beaconRule(std::shared_ptr<QLBeacon> beacon,
                                            QLArray::Items actions) {
    return QLRule::ruleWithFilter(std::make_shared<QLBeaconFilter>(std::move(beacon), 0),
                                  std::move(actions));
  }

  // A fix `east` metres east of the fence's centre at the clock's now, as the location sensor
  // publishes it; then a minute passes.
  void walk(double east) {
    const double metresPerDegree = 6371000.0 * M_PI / 180.0 * std::cos(kWalkLat * M_PI / 180.0);
    Location fix;
    fix.coordinate = {kWalkLat, kWalkLon + east / metresPerDegree};
    fix.horizontalAccuracy = 20.0;
    walkTo(fix);
  }
  void walk(std::initializer_list<double> easts) {
    for (double east : easts) walk(east);
  }
  // `fix` (its time the clock's now) through the same road; then a minute passes.
  void walkTo(Location fix) {
    fix.timestamp = clock->now();
    lastFix = fix;
    fenceManager->locationUpdated(fix);
    beaconManager->locationUpdated(fix);
    tracker->locationUpdated(fix);
    deps->location->set(at(fix.coordinate.longitude, fix.coordinate.latitude, fix.speed, fix.course));
    evaluator.locationDidChange();
    mainQueue->runAll();
    clock->advance(60);
  }

  // The beacons in range, as the beacon sensor reports them to the evaluator and the beacon
  // check-out manager.
  void sight(std::vector<QLBeaconSighting> sightings,
             std::vector<std::shared_ptr<const QLBeaconSensorSetting>> ranges) {
    deps->beacons->set(std::move(sightings));
    beaconManager->detectedBeaconRangesChanged(std::move(ranges));
    mainQueue->runAll();
    clock->advance(60);
  }

  std::shared_ptr<ManualClock> clock;
  std::shared_ptr<ManualExecutor> mainQueue = std::make_shared<ManualExecutor>();
  std::shared_ptr<QLCheckInRecorder> recorder;
  std::shared_ptr<RecordingBeaconCheckInRecorder> beaconRecorder =
      std::make_shared<RecordingBeaconCheckInRecorder>();
  std::shared_ptr<FakeBeaconSensor> beaconSensor = std::make_shared<FakeBeaconSensor>();
  std::shared_ptr<RecordingPLocationDelegate> host = std::make_shared<RecordingPLocationDelegate>();
  std::shared_ptr<FakeUserNotices> notices = std::make_shared<FakeUserNotices>();
  std::shared_ptr<FakeUrlOpener> opener =
      std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
  std::shared_ptr<WalkDependencies> deps = std::make_shared<WalkDependencies>();
  ZoneLookup zones;
  EmptyZoneStore store;
  NoDispatcher dispatcher;
  QLRuleEvaluator evaluator{zones, store, dispatcher, *clock};
  std::shared_ptr<QLRuleFenceCheckOutManager> fenceManager;
  std::shared_ptr<QLBeaconCheckOutManager> beaconManager;
  std::shared_ptr<QLRuleFenceTracker> tracker;
  std::shared_ptr<QLActionEnvironment> environment;
  std::shared_ptr<QLRuleSet> ruleSet;
  std::optional<Location> lastFix;
};

}  // namespace zanthe::testing_rules
