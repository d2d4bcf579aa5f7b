/*
 * Drives the rule evaluator with fake collaborators and checks which rules it evaluates or crosses
 * when criterion values change, and how suppression of zones holds that back. A zone can be
 * suppressed by the host or for a retrigger period, and the two are lifted separately. The first
 * fixture uses filters that log their evaluation and never match, so it shows which rules are
 * reached; the second uses real fence, beacon, time and sequence filters and plays a whole day. In
 * both, providers are filled in before the evaluator receives them, and enabling comes last.
 */
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "legacy/rules/tests/CriterionFixtures.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using testing_rules::fence;
using testing_rules::plain;
using Reason = QLSuppressionReason;

// A well-formed UUID, so an expired record of this zone can be removed from the store by its id.
constexpr const char* kDepotZone = "6F1C2B1E-8D4A-4D0E-9A57-2F9E0C1B7A11";
constexpr const char* kGateZone = "gate-zone";  // not a UUID: has no store record to remove

// Reports the class name of a zone check-in/out action; the evaluator is expected to pick it out
// from plain actions such as "note".
class ZoneAction final : public QLClass<ZoneAction, QLAction> {
 public:
  static constexpr std::string_view kClassName = "QLZoneCheckInOutAction";
  using QLClass::QLClass;
};

// A criteria filter that records its bindings and, under `label`, each evaluation of it.
class WatchingFenceFilter final : public QLClass<WatchingFenceFilter, QLCriterionFilter> {
 public:
  static constexpr std::string_view kClassName = "WatchingFenceFilter";
  // The log is held by reference, so it has to outlive the filter.
  WatchingFenceFilter(std::vector<QLCriterionKey> keys, std::string label,
                      std::vector<std::string>& log)
      : keys_(std::move(keys)), label_(std::move(label)), log_(log) {}
  std::vector<QLCriterionKey> requiredCriterionKeys() const override { return keys_; }
  void setCriterionProvider(std::shared_ptr<QLPCriterionProvider> provider, QLCriterionKey key,
                            const std::string& valueKey) override {
    // A second binding for the same key replaces the first, so the size of the map counts bound
    // keys, not calls.
    bound[key] = {std::move(provider), valueKey};
  }
  std::map<QLCriterionKey, std::pair<std::shared_ptr<QLPCriterionProvider>, std::string>> bound;

 protected:
  // Returning false keeps the rule from matching, which leaves the log as the trace of an
  // evaluation.
  bool evaluateInternal(const QLFilterEvaluationContext&) override {
    log_.push_back(label_);
    return false;
  }

 private:
  std::vector<QLCriterionKey> keys_;
  std::string label_;
  std::vector<std::string>& log_;
};

// Serves an integer that a test sets by hand. The observer learns that something changed, not the
// new value, so the number itself carries no meaning.
class FakeProvider final : public QLPCriterionProvider {
 public:
  std::shared_ptr<QLKVObservation> observeValue(const std::string& key,
                                                std::function<void()> onChange) override {
    observedKey = key;
    return value.addObserver(false, [onChange](const int&, const int&) { onChange(); });
  }
  QLObservableProperty<int> value{"value"};
  std::string observedKey;
};

class FakeDependencies final : public QLPRuleDependencyProvider {
 public:
  std::shared_ptr<QLPCriterionProvider> criterionProviderForCriterionKey(
      QLCriterionKey key) override {
    // A key without an entry yields null; that is how a test leaves a required criterion
    // unprovided.
    const auto it = providers.find(key);
    return it == providers.end() ? nullptr : it->second;
  }
  std::string valueKeyForCriterionKey(QLCriterionKey key) override {
    // Derives a value key that differs from the criterion key, so a binding that mixed the two up
    // would show: location gives "locationValue".
    return std::string(key) + "Value";
  }
  std::map<QLCriterionKey, std::shared_ptr<FakeProvider>> providers;
};

// A store that answers in the calling thread, so a test can check results as soon as the evaluator
// returns. It records removals but leaves its stored list unchanged.
class FakeStore final : public QLPZoneRecordStore {
 public:
  void getAllZonesJustTriggered(
      std::function<void(std::vector<ZoneJustTriggeredRecord>)> completion) override {
    completion(stored);
  }
  void removeZoneJustTriggeredById(const Uuid& id, std::function<void()> completion) override {
    removed.push_back(id.toString());
    // With completesRemovals off the completion is dropped for good, as if the store never
    // answered.
    if (completesRemovals) completion();
  }
  std::vector<std::string> getAllDisabledZones() override { return disabled; }
  void removeStaleNotifications(std::function<void()> completion) override {
    ++staleRemovals;
    completion();
  }
  std::vector<ZoneJustTriggeredRecord> stored;
  std::vector<std::string> disabled;
  std::vector<std::string> removed;
  bool completesRemovals = true;
  int staleRemovals = 0;
};

class FakeEngine final : public QLPRuleEvaluatorEngine {
 public:
  // An unknown zone gives an empty list of rules, not an error.
  QLRuleSet::Rules ruleSetForZone(const std::string& zoneId) const override {
    const auto it = zones.find(zoneId);
    return it == zones.end() ? QLRuleSet::Rules{} : it->second;
  }
  std::map<std::string, QLRuleSet::Rules> zones;
};

class CountingDispatcher final : public QLPStoredNotificationDispatcher {
 public:
  void sendDispatchNotifications() override { ++sent; }
  int sent = 0;
};

class QLRuleEvaluatorTest : public ::testing::Test {
 public:
  // The members below are already built when this body runs. Zones and providers are filled first,
  // because the evaluator binds the rule set's filters to whatever the provider can supply.
  QLRuleEvaluatorTest() {
    deps->providers[QLCriterionKeyLocation] = location;
    deps->providers[QLCriterionKeyDate] = dates;
    engine.zones[kDepotZone] = {depotRule};
    engine.zones[kGateZone] = {gateRule};
    evaluator.setDependencyProvider(deps);
    evaluator.setRuleSet(set);
    evaluator.setEnabled(true);
  }

  static std::shared_ptr<QLRule> named(std::shared_ptr<QLRule> rule, const char* name) {
    rule->setName(name);
    return rule;
  }

  // Declared ahead of the filters that refer to it, so it is built before them and destroyed after
  // them.
  std::vector<std::string> evaluated;
  ManualClock clock;
  FakeEngine engine;
  FakeStore store;
  CountingDispatcher dispatcher;
  std::shared_ptr<FakeDependencies> deps = std::make_shared<FakeDependencies>();
  std::shared_ptr<FakeProvider> location = std::make_shared<FakeProvider>();
  std::shared_ptr<FakeProvider> dates = std::make_shared<FakeProvider>();

  // Asks for heading as well, which the fixture does not provide, so that one filter has both a
  // bound and an unbound key.
  std::shared_ptr<WatchingFenceFilter> depotWatch = std::make_shared<WatchingFenceFilter>(
      std::vector<QLCriterionKey>{QLCriterionKeyLocation, QLCriterionKeyHeading}, "depot",
      evaluated);
  std::shared_ptr<QLFenceFilter> depotFence = std::make_shared<QLFenceFilter>(fence("depot"));
  std::shared_ptr<QLFenceFilter> gateFence = std::make_shared<QLFenceFilter>(fence("gate"));
  std::shared_ptr<WatchingFenceFilter> timed = std::make_shared<WatchingFenceFilter>(
      std::vector<QLCriterionKey>{QLCriterionKeyDate}, "timed", evaluated);
  // The watching filter stands before the fence, so its evaluation is logged even where a
  // composite stops at the first child that does not match. Of the three actions, the first is no
  // check-in/out action and the other two are.
  std::shared_ptr<QLRule> depotRule = named(
      QLRule::ruleWithFilter(
          std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{depotWatch, depotFence}),
          QLArray::Items{plain("note"), std::make_shared<ZoneAction>("first"),
                         std::make_shared<ZoneAction>("second")}),
      "depot");
  std::shared_ptr<QLRule> gateRule =
      named(QLRule::ruleWithFilter(
                std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
                    std::make_shared<WatchingFenceFilter>(
                        std::vector<QLCriterionKey>{QLCriterionKeyLocation}, "gate", evaluated),
                    gateFence}),
                QLArray::Items{plain("note")}),
            "gate");
  std::shared_ptr<QLRule> timedRule =
      named(QLRule::ruleWithFilter(timed, QLArray::Items{}), "timed");
  // The order depot, gate, timed is also the order in which the tests expect rules to be listed
  // and evaluated.
  std::shared_ptr<const QLRuleSet> set =
      QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{depotRule, gateRule, timedRule});
  // Declared last, so that the engine, store, dispatcher and clock it is given exist before it and
  // are destroyed after it.
  QLRuleEvaluator evaluator{engine, store, dispatcher, clock};
};

TEST_F(QLRuleEvaluatorTest, BindsProvidedKeysOnlyAndRecordsTheFirstCheckInOutAction) {
  EXPECT_EQ(depotWatch->bound.size(), 1u);  // heading has no provider: stays unbound
  EXPECT_EQ(depotWatch->bound.at(QLCriterionKeyLocation).second, "locationValue");
  EXPECT_EQ(evaluator.rulesForCriterionKey(QLCriterionKeyLocation),
            (QLRuleSet::Rules{depotRule, gateRule}));
  EXPECT_TRUE(evaluator.rulesForCriterionKey(QLCriterionKeyHeading).empty());
  EXPECT_EQ(evaluator.rulesForCriterionKey(QLCriterionKeyDate), QLRuleSet::Rules{timedRule});

  // The lookup starts from a fence nested in the composite, not from the rule's top filter, and
  // still has to reach the rule's actions.
  const auto action = evaluator.actionForFilter(*depotFence);
  ASSERT_NE(action, nullptr);
  // The rule's items are "note", "first" and "second": the plain action is passed over and the
  // earlier of the two zone actions is taken.
  EXPECT_EQ(std::static_pointer_cast<QLAction>(action)->ID(), "first");
  EXPECT_EQ(evaluator.actionForFilter(*gateFence), nullptr);  // its rule has no such action
}

TEST_F(QLRuleEvaluatorTest, CriterionChangesEvaluateTheirUnsuppressedRules) {
  struct Step {
    std::function<void(QLRuleEvaluatorTest&)> act;
    std::vector<std::string> evaluated;
  };
  // The steps build on each other: a suppression set in one lasts until a later one lifts it. Each
  // sets a number not used before on its provider, so it is a real change of value.
  const Step script[] = {
      {[](auto& t) { t.location->value.set(1); }, {"depot", "gate"}},
      {[](auto& t) { t.dates->value.set(1); }, {"timed"}},
      {[](auto& t) {
         // The change of location still reaches the gate rule; suppression takes out just the
         // rules of the named zone.
         t.evaluator.modifySuppressionOfZone(kDepotZone, true, Reason::host);
         t.location->value.set(2);
       },
       {"gate"}},
      // Its retrigger period comes and goes: the host's disabling holds.
      {[](auto& t) {
         t.evaluator.modifySuppressionOfZone(kDepotZone, true, Reason::retrigger);
         t.evaluator.modifySuppressionOfZone(kDepotZone, false, Reason::retrigger);
         t.location->value.set(3);
       },
       {"gate"}},
      {[](auto& t) {
         // With the retrigger reason already lifted, removing the host's reason leaves none, and
         // the depot is evaluated again.
         t.evaluator.modifySuppressionOfZone(kDepotZone, false, Reason::host);
         t.location->value.set(4);
       },
       {"depot", "gate"}},
      {[](auto& t) {
         t.evaluator.setEnabled(false);
         t.location->value.set(5);
       },
       {}},
  };
  int step = 0;
  for (const auto& s : script) {
    // Without this the list would carry over the evaluations of earlier steps.
    evaluated.clear();
    s.act(*this);
    EXPECT_EQ(evaluated, s.evaluated) << "step " << step++;
  }
}

TEST_F(QLRuleEvaluatorTest, ExpiryIsCheckedAtMostOnceEveryThreeSeconds) {
  struct Case {
    double secondGap;
    bool secondCheckLifts;
  };
  // The record expires after 1 second, so it is overdue in both cases. A gap of exactly 3.0
  // seconds still skips the check; 3.1 lets it run and lift the suppression.
  const Case cases[] = {{3.0, false}, {3.1, true}};
  for (const auto& c : cases) {
    ManualClock local;
    // A new evaluator and clock for each case, so that the time of the last check does not carry
    // over from the case before.
    QLRuleEvaluator e(engine, store, dispatcher, local);
    e.setRuleSet(set);
    e.locationDidChange();  // first check, nothing to expire
    e.modifySuppressionOfZone(kDepotZone, true, Reason::retrigger);
    e.addZoneJustTriggered(kDepotZone, local.now().adding(1));
    local.advance(c.secondGap);
    e.locationDidChange();
    EXPECT_EQ(!e.ruleSetState()->isRuleSuppressed(*depotRule), c.secondCheckLifts) << c.secondGap;
  }
}

TEST_F(QLRuleEvaluatorTest, ExpiredRecordsLeaveMemoryEvenWithoutAStoreRemoval) {
  // The evaluator must drop expired records without waiting for the store, which here never
  // reports back.
  store.completesRemovals = false;
  evaluator.modifySuppressionOfZone(kDepotZone, true, Reason::retrigger);
  evaluator.modifySuppressionOfZone(kGateZone, true, Reason::retrigger);
  evaluator.addZoneJustTriggered(kDepotZone, clock.now().adding(10));
  evaluator.addZoneJustTriggered(kGateZone, clock.now().adding(10));
  evaluator.addZoneJustTriggered(kGateZone, clock.now().adding(60));  // equal to now later: kept
  // Expiries at 10, 10 and 60 seconds meet a clock at 60: the first two have passed, and the one
  // equal to now is kept, which leaves a single record.
  clock.advance(60);
  evaluator.locationDidChange();
  EXPECT_EQ(evaluator.zonesJustTriggered().size(), 1u);
  EXPECT_EQ(store.removed, std::vector<std::string>{kDepotZone});  // the gate id is no UUID

  // The host disables the gate; its retrigger expiry does not lift that.
  evaluator.modifySuppressionOfZone(kGateZone, true, Reason::host);
  // The clock now stands at 65, past the expiry at 60, and 5 seconds after the last check, which
  // is more than the three needed for another one.
  clock.advance(5);
  evaluator.locationDidChange();
  EXPECT_TRUE(evaluator.zonesJustTriggered().empty());
  // The end of the retrigger period removes that reason alone; the host's reason keeps the gate
  // suppressed, while the depot, which had no other, is free.
  EXPECT_TRUE(evaluator.ruleSetState()->isRuleSuppressed(*gateRule));
  EXPECT_FALSE(evaluator.ruleSetState()->isRuleSuppressed(*depotRule));
}

TEST_F(QLRuleEvaluatorTest, ResuppressionKeepsOnlyRecordsStrictlyInTheFuture) {
  // Reading back from the store is stricter than the running check: an expiry equal to now counts
  // as past here, while locationDidChange keeps such a record.
  store.stored = {{kDepotZone, clock.now().adding(30)},
                  {kGateZone, clock.now()},  // equal to now: expired
                  {"no-rules", clock.now().adding(30)}};
  // The gate starts out suppressed, so the test shows that resuppression also lifts a suppression
  // whose stored record has run out, and does not merely add new ones.
  evaluator.modifySuppressionOfZone(kGateZone, true, Reason::retrigger);
  evaluator.resuppressZonesInMRT();
  const auto state = evaluator.ruleSetState();
  EXPECT_TRUE(state->isRuleSuppressedFor(*depotRule, Reason::retrigger));
  EXPECT_FALSE(state->isRuleSuppressed(*gateRule));
  // Stops the test here when the count is wrong, since the next line indexes the first record.
  ASSERT_EQ(evaluator.zonesJustTriggered().size(), 1u);
  EXPECT_EQ(evaluator.zonesJustTriggered()[0].zoneId, kDepotZone);
  EXPECT_TRUE(store.removed.empty());  // the gate id is no UUID; the zone without rules is skipped
}

TEST_F(QLRuleEvaluatorTest, DisabledZonesAreSuppressedForTheHostAndNotificationsRePosted) {
  // The second id has no rules in the engine and must pass without effect.
  store.disabled = {kGateZone, "unknown-zone"};
  evaluator.suppressDisabledZones();
  EXPECT_TRUE(evaluator.ruleSetState()->isRuleSuppressedFor(*gateRule, Reason::host));
  EXPECT_FALSE(evaluator.ruleSetState()->isRuleSuppressed(*depotRule));

  evaluator.removeStalePersistenceDataAndPostOutstandingNotifications();
  // The fake store completes at once, so both the removal and the dispatch that follows it can be
  // counted here.
  EXPECT_EQ(store.staleRemovals, 1);
  EXPECT_EQ(dispatcher.sent, 1);
}

TEST_F(QLRuleEvaluatorTest, CountableCrossingsCarryOverToTheMatchingChildrenOfANewSet) {
  // Builds new fence objects on each call, so crossings can carry over by what the children are,
  // not by their addresses.
  const auto sequenceOf = [](std::vector<const char*> ids) {
    std::vector<QLFilterPtr> children;
    for (const char* id : ids) children.push_back(std::make_shared<QLFenceFilter>(fence(id)));
    return std::make_shared<QLSequenceFilter>(children, 100, 600);
  };
  const auto old = sequenceOf({"a", "b", "c"});
  // Marks "b" at 100 and "c" at 200; "a" stays uncrossed and is also absent from the next set.
  old->markCrossed(*old->childFilters()[1], Date{100});
  old->markCrossed(*old->childFilters()[2], Date{200});
  const auto untouched = sequenceOf({"x", "y"});
  // Replaces the fixture's set, so that these sequences are the current ones when the next set
  // arrives.
  evaluator.setRuleSet(QLRuleSet::ruleSetWithRules(
      QLRuleSet::Rules{QLRule::ruleWithFilter(old, QLArray::Items{}),
                       QLRule::ruleWithFilter(untouched, QLArray::Items{})}));

  // The new set has the children in another order, one of them new.
  const auto renewed = sequenceOf({"new", "c", "b"});
  const auto stranger = sequenceOf({"x", "y"});
  // Installing the new set is the moment at which the crossings of the old one are handed over.
  evaluator.setRuleSet(QLRuleSet::ruleSetWithRules(
      QLRuleSet::Rules{QLRule::ruleWithFilter(renewed, QLArray::Items{}),
                       QLRule::ruleWithFilter(stranger, QLArray::Items{})}));
  const auto& crossed = renewed->crossedFilters();
  ASSERT_EQ(crossed.size(), 2u);
  // Child 1 is now "c" and child 2 is "b", so their dates 200 and 100 appear in swapped order.
  // Copying by position would have given "c" the date of "b" and "new" none by mere luck.
  EXPECT_EQ(crossed.at(renewed->childFilters()[1].get()), Date{200});
  EXPECT_EQ(crossed.at(renewed->childFilters()[2].get()), Date{100});
  EXPECT_TRUE(stranger->crossedFilters().empty());  // its children had no saved dates
}

// A filter that plans work of its own.
class SchedulingFilter final : public QLClass<SchedulingFilter, QLFilter>, public QLPScheduler {
 public:
  static constexpr std::string_view kClassName = "SchedulingFilter";
  // Keeps what it is given, so that the test can compare it with the schedule the provider handed
  // out.
  void setSchedule(std::shared_ptr<QLTaskSchedule> s) override { schedule = std::move(s); }
  std::shared_ptr<QLTaskSchedule> schedule;
};

// Provides criterion values for real filters. Unlike the fake above it uses the criterion key
// itself as value key, and it hands the same schedule to whichever scheduler asks; that schedule
// is null until a test sets it.
class ValueDependencies final : public QLPRuleDependencyProvider {
 public:
  std::shared_ptr<QLPCriterionProvider> criterionProviderForCriterionKey(
      QLCriterionKey key) override {
    const auto it = providers.find(key);
    return it == providers.end() ? nullptr : it->second;
  }
  std::string valueKeyForCriterionKey(QLCriterionKey key) override { return key; }
  std::shared_ptr<QLTaskSchedule> scheduleForScheduler(QLPScheduler&) override { return schedule; }
  std::map<QLCriterionKey, std::shared_ptr<testing_rules::ValueProvider>> providers;
  std::shared_ptr<QLTaskSchedule> schedule;
};

// Collects what the evaluator reports about its bindings and its dependency provider, for the test
// to read afterwards.
class RecordingObserver final : public QLPRuleEvaluatorObserver {
 public:
  void ruleEvaluatorDidAssignCriterionProviderToRule(
      QLRuleEvaluator&, const std::shared_ptr<QLPCriterionProvider>& provider,
      const std::shared_ptr<QLRule>& rule) override {
    // The name is read at the time of the call, so rules must be named before their set is
    // installed.
    assigned.emplace_back(provider, rule->name());
  }
  void didDiscardDependencyProvider(QLRuleEvaluator&) override { ++discarded; }
  void didChangeDependencyProvider(QLRuleEvaluator&) override { ++changed; }
  std::vector<std::pair<std::shared_ptr<QLPCriterionProvider>, std::string>> assigned;
  int discarded = 0;
  int changed = 0;
};

constexpr const char* kDoorZone = "0B5E6F3A-1C2D-4E5F-8A9B-0C1D2E3F4A5B";
constexpr const char* kRouteZone = "route-zone";
constexpr double kHour = 3600;

// A rule set of a fence within daily hours, a beacon, and a sequence of two fences, fed by
// location, sighting and date providers. The rule handler stands in for the check-in action:
// a crossed zone is suppressed for a minute, as its retrigger period.
class CrossingScriptTest : public ::testing::Test {
 public:
  using Values = testing_rules::ValueProvider;

  // The observer is added before the dependency provider is set, because that first change is
  // counted too. The handler is in place before the rules, so no crossing can go unrecorded.
  CrossingScriptTest() {
    deps->providers[QLCriterionKeyLocation] = location;
    deps->providers[QLCriterionKeyBeacons] = beacons;
    deps->providers[QLCriterionKeyDate] = dates;
    engine.zones[kDepotZone] = {depotRule};
    engine.zones[kDoorZone] = {doorRule};
    engine.zones[kRouteZone] = {routeRule};
    evaluator.addObserver(observer);
    evaluator.setDependencyProvider(deps);
    // Runs on each crossing and suppresses the zone from within the evaluator's own callback. The
    // record says when the period ends; the second call names the reason that the expiry will
    // lift.
    evaluator.setRuleHandler([this](const QLRuleSet::Rules& rules) {
      for (const auto& rule : rules) {
        crossed.push_back(rule->name());
        // Throws for a rule that has no entry in zoneOf, so a new rule in the set needs one there.
        const std::string zone = zoneOf.at(rule->name());
        evaluator.addZoneJustTriggered(zone, clock.now().adding(60));
        evaluator.modifySuppressionOfZone(zone, true, Reason::retrigger);
      }
    });
    evaluator.setRuleSet(set);
    evaluator.setEnabled(true);
  }

  static std::shared_ptr<QLRule> named(std::shared_ptr<QLRule> rule, const char* name) {
    rule->setName(name);
    return rule;
  }
  // Moves the clock before publishing the date, so that whatever reads the clock during the
  // resulting evaluation sees the same time. Hours count from the reference date, which falls on
  // midnight UTC, so 8 means 08:00.
  void setTime(double hours) {
    clock.setNow(Date{hours * kHour});
    dates->set(clock.now().secondsSinceReferenceDate);
  }

  // One hour before the depot rule's range begins, which lets the script reach the fence first and
  // the hours later.
  ManualClock clock{Date{7 * kHour}};  // 07:00 UTC
  FakeEngine engine;
  FakeStore store;
  CountingDispatcher dispatcher;
  std::shared_ptr<ValueDependencies> deps = std::make_shared<ValueDependencies>();
  std::shared_ptr<Values> location = std::make_shared<Values>();
  std::shared_ptr<Values> beacons = std::make_shared<Values>();
  std::shared_ptr<Values> dates = std::make_shared<Values>();
  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();

  // Needs both the fence and the hours from 8 to 18; either provider's change can therefore be the
  // one that completes the match.
  std::shared_ptr<QLRule> depotRule = named(
      QLRule::ruleWithFilter(
          std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
              std::make_shared<QLFenceFilter>(fence("depot", 10, 50)),
              std::make_shared<QLTimeOfDayRangeFilter>(
                  QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
                      QLTimeOfDay::timeOfDayWithHours(8), QLTimeOfDay::timeOfDayWithHours(18))))}),
          QLArray::Items{std::make_shared<ZoneAction>("depot-in")}),
      "depot");
  // The 2 is the farthest reading that counts: in the script, sightings with a last value of 1 or
  // 2 cross and one with 3 does not.
  std::shared_ptr<QLRule> doorRule = named(
      QLRule::ruleWithFilter(std::make_shared<QLBeaconFilter>(testing_rules::beacon("door"), 2),
                             QLArray::Items{std::make_shared<ZoneAction>("door-in")}),
      "door");
  // Shares its first fence with the depot rule, so one visit to the depot can serve both rules.
  // The member is kept apart from its rule because the rule is built from it.
  std::shared_ptr<QLSequenceFilter> route = std::make_shared<QLSequenceFilter>(
      std::vector<QLFilterPtr>{std::make_shared<QLFenceFilter>(fence("depot", 10, 50)),
                               std::make_shared<QLFenceFilter>(fence("gate", 11, 50))},
      100, 3 * kHour);
  std::shared_ptr<QLRule> routeRule =
      named(QLRule::ruleWithFilter(route, QLArray::Items{}), "route");
  std::shared_ptr<const QLRuleSet> set =
      QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{depotRule, doorRule, routeRule});
  std::map<std::string, std::string> zoneOf{
      {"depot", kDepotZone}, {"door", kDoorZone}, {"route", kRouteZone}};
  QLRuleEvaluator evaluator{engine, store, dispatcher, clock};
  std::vector<std::string> crossed;
};

TEST_F(CrossingScriptTest, CrossesTheRightRulesForAScriptedDay) {
  using testing_rules::at;
  using testing_rules::seen;
  struct Step {
    const char* what;
    std::function<void(CrossingScriptTest&)> act;
    std::vector<std::string> crossed;
  };
  // One continuous day, in which position, clock and suppressions persist from step to step. At
  // 07:00 the depot fence holds but its hours do not, so nothing crosses; at 08:00 the date change
  // alone completes the rule, without a new fix. The route remembers its first leg from 07:00 and
  // crosses at the gate.
  const Step script[] = {
      {"at the depot before its hours: only the route's first leg",
       [](auto& t) { t.location->set(at(10, 50)); },
       {}},
      {"its hours begin while there", [](auto& t) { t.setTime(8); }, {"depot"}},
      {"staying is no new crossing", [](auto& t) { t.location->set(at(10.0001, 50)); }, {}},
      {"the gate completes the route", [](auto& t) { t.location->set(at(11, 50)); }, {"route"}},
      {"the door beacon near", [](auto& t) { t.beacons->set(seen(1, 2, 2)); }, {"door"}},
      {"the door again inside its retrigger period",
       [](auto& t) {
         // An empty value first, so that the sighting after it is a new one and suppression is the
         // reason left for not crossing.
         t.beacons->set(QLCriterionValue{});
         t.beacons->set(seen(1, 2, 1));
       },
       {}},
      {"the host disables the door; its retrigger period ends",
       [](auto& t) {
         t.evaluator.modifySuppressionOfZone(kDoorZone, true, Reason::host);
         // One second more than the 60 of the retrigger period.
         t.clock.advance(61);
         // Runs the expiry check, which lifts the retrigger reason; the host's reason remains, so
         // the door still does not cross.
         t.evaluator.locationDidChange();
         t.beacons->set(QLCriterionValue{});
         t.beacons->set(seen(1, 2, 1));
       },
       {}},
      {"the host enables it again",
       [](auto& t) {
         // No reason is left now, and the new sighting crosses. That starts another retrigger
         // period for the door.
         t.evaluator.modifySuppressionOfZone(kDoorZone, false, Reason::host);
         t.beacons->set(QLCriterionValue{});
         t.beacons->set(seen(1, 2, 1));
       },
       {"door"}},
      {"the beacon far is not near enough",
       [](auto& t) {
         // Ends the period begun by the last crossing, so that distance alone decides this step.
         t.clock.advance(61);
         t.evaluator.locationDidChange();
         t.beacons->set(QLCriterionValue{});
         t.beacons->set(seen(1, 2, 3));
       },
       {}},
      {"back to the depot, out of its retrigger period, in hours",
       [](auto& t) {
         // Leaves the fence first, so that the return is a new crossing. The clock is at about
         // 08:02, past the depot's period, which ended at 08:01.
         t.location->set(at(0, 0));
         t.location->set(at(10, 50));
       },
       {"depot"}},
      {"after hours the depot does not cross",
       [](auto& t) {
         t.setTime(19);
         // Lifts the suppression left from the depot's last crossing; otherwise that, and not the
         // hour, could be what keeps it from crossing at 19:00.
         t.evaluator.locationDidChange();
         t.location->set(at(0, 0));
         t.location->set(at(10, 50));
       },
       {}},
      {"the gate after the depot again: the route counts afresh",
       [](auto& t) { t.location->set(at(11, 50)); },
       {"route"}},
  };
  for (const auto& step : script) {
    crossed.clear();
    step.act(*this);
    EXPECT_EQ(crossed, step.crossed) << step.what;
  }
}

TEST_F(CrossingScriptTest, ObserversHearOfBindingsAndSchedulersGetTheirSchedule) {
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(observer->assigned.empty());
  for (const auto& [provider, rule] : observer->assigned) {
    const bool bySighting = provider == beacons;
    // The sighting provider goes to the door rule and to no other, and the door rule gets no other
    // provider.
    EXPECT_EQ(bySighting, rule == "door") << rule;
  }
  EXPECT_EQ(observer->changed, 1);

  ManualTimerService timers;
  const auto queue = std::make_shared<ManualExecutor>();
  // Set before the new rule set, since the filter receives its schedule while that set is being
  // installed.
  deps->schedule = QLTaskSchedule::create(queue, queue, timers, clock);
  const auto planner = std::make_shared<SchedulingFilter>();
  evaluator.setRuleSet(QLRuleSet::ruleSetWithRules(
      QLRuleSet::Rules{QLRule::ruleWithFilter(planner, QLArray::Items{})}));
  // Compares pointers: the filter must hold the very schedule that the provider returned.
  EXPECT_EQ(planner->schedule, deps->schedule);

  // Setting null drops the current provider, which the observer hears of as a discard.
  evaluator.setDependencyProvider(nullptr);
  EXPECT_EQ(observer->discarded, 1);
}

}  // namespace
}  // namespace zanthe
