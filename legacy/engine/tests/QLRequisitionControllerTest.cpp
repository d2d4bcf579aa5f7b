/*
 * Drives a requisition controller with fake sensors and checks that a sensor runs just while an
 * enabled rule needs its criterion. The controller maps criterion keys to requirements, and
 * holding a token of a requirement switches the sensor behind it on, while returning the last one
 * switches it off. The rule set and the enabled switch may come in either order, and a change to
 * either moves the tokens. For suppression, the rule set's state is changed first and the
 * controller is told afterwards through enablementOfRules.
 */
#include "legacy/engine/QLRequisitionController.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interfaces/QLRequirement.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_rules::fence;
using testing_rules::plain;

// A sensor that records each switch its requirement makes.
class SwitchedSensor final : public QLPEnableable {
 public:
  bool enabled() const override { return enabled_; }
  // Repeated values are recorded too, so an exact match on the switches also proves that the
  // sensor was not switched redundantly.
  void setEnabled(bool enabled) override {
    enabled_ = enabled;
    switches.push_back(enabled);
  }
  std::size_t tokensHeld() const { return access.heldCount(); }

  std::vector<bool> switches;
  // The requirement refers to this very object, so a sensor must stay at its address. The tests
  // hold it through a shared pointer and never copy it.
  QLRequirement access{*this};

 private:
  bool enabled_ = false;
};

// The returned pointer addresses the access member but shares ownership of the whole sensor, so
// whoever holds the requirement also keeps the sensor alive.
std::shared_ptr<QLPRequisitionable> accessOf(const std::shared_ptr<SwitchedSensor>& sensor) {
  return std::shared_ptr<QLPRequisitionable>(sensor, &sensor->access);
}

QLFilterPtr heading() {
  return std::make_shared<QLHeadingFilter>(
      QLRangeSet(std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(45, 135))));
}
QLFilterPtr battery() {
  return std::make_shared<QLBatteryLevelFilter>(
      QLRangeSet(QLIntegerRange::rangeWithMinimum(0, 20)));
}
QLFilterPtr yard() {
  return std::make_shared<QLFenceFilter>(fence("yard"));
}
QLFilterPtr speed() {
  return std::make_shared<QLSpeedFilter>(QLRangeSet(QLDoubleRange::rangeWithMinimum(0, 2.5)));
}
// The range starts at 8:00 and lasts 4 * 3600 = 14400 seconds, so it ends at 12:00. It gives the
// tests a rule that needs the date and neither of the two sensors.
QLFilterPtr mornings() {
  return std::make_shared<QLTimeOfDayRangeFilter>(QLRangeSet(
      std::make_shared<QLTimeOfDayRange>(std::make_shared<QLTimeOfDay>(8, 0, 0), 4 * 3600.0)));
}
QLFilterPtr all(std::vector<QLFilterPtr> filters) {
  return std::make_shared<QLCompositeFilter>(std::move(filters));
}
std::shared_ptr<QLRule> rule(QLFilterPtr filter) {
  return QLRule::ruleWithFilter(std::move(filter), plain("action"));
}
// Takes functions that make filters, not finished filters, so naming heading twice yields two
// rules with separate filter objects.
std::shared_ptr<const QLRuleSet> setOf(std::vector<std::function<QLFilterPtr()>> filters) {
  QLRuleSet::Rules rules;
  for (const auto& make : filters) rules.push_back(rule(make()));
  return QLRuleSet::ruleSetWithRules(std::move(rules));
}

class QLRequisitionControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<SwitchedSensor> headingSensor = std::make_shared<SwitchedSensor>();
  std::shared_ptr<SwitchedSensor> batterySensor = std::make_shared<SwitchedSensor>();
  // Declared after the sensors because its initializer uses them. Only heading and battery have a
  // requirement here; location and date have none.
  std::unique_ptr<QLRequisitionController> controller =
      std::make_unique<QLRequisitionController>(QLRequisitionController::Requisitionables{
          {QLCriterionKeyHeading, accessOf(headingSensor)},
          {QLCriterionKeyBatteryLevel, accessOf(batterySensor)}});

  // Which of the two sensors run, and whether the controller's own record agrees.
  std::vector<std::string> running() const {
    // Heading is always listed before battery, whatever the order of the rules, so expected lists
    // must use that order. Each call also compares the controller's record with the sensors.
    std::vector<std::string> names;
    if (headingSensor->enabled()) names.push_back("heading");
    if (batterySensor->enabled()) names.push_back("battery");
    EXPECT_EQ(controller->holdsRequirement(QLCriterionKeyHeading), headingSensor->enabled());
    EXPECT_EQ(controller->holdsRequirement(QLCriterionKeyBatteryLevel), batterySensor->enabled());
    return names;
  }
};

// The two expectations can differ: keys holds every criterion the rules need, while running names
// only those with a sensor in the fixture. A yard rule needs "location" but runs nothing.
struct RuleSetCase {
  const char* name;
  std::vector<std::function<QLFilterPtr()>> rules;
  std::vector<std::string> running;
  std::set<std::string> keys;
};

class QLRequisitionControllerRuleSetTest : public QLRequisitionControllerTest,
                                           public ::testing::WithParamInterface<RuleSetCase> {};

TEST_P(QLRequisitionControllerRuleSetTest, RunsTheSensorsTheEnabledRulesNeed) {
  const auto& c = GetParam();
  // The rule set comes before the switch here; the test of the switch below uses the opposite
  // order.
  controller->setRuleSet(setOf(c.rules));
  EXPECT_THAT(running(), IsEmpty());  // nothing while disabled

  controller->setEnabled(true);
  EXPECT_EQ(running(), c.running);
  EXPECT_EQ(controller->requiredCriterionKeys(), c.keys);
  // One token each, however many rules need the sensor.
  EXPECT_LE(headingSensor->tokensHeld(), 1u);
  EXPECT_LE(batterySensor->tokensHeld(), 1u);
}

// The names in running are the fixture's labels and those in keys are the criterion keys, which is
// why the battery appears as "battery" in one and "batteryLevel" in the other.
INSTANTIATE_TEST_SUITE_P(
    Sets, QLRequisitionControllerRuleSetTest,
    ::testing::Values(RuleSetCase{"HeadingOnly", {heading}, {"heading"}, {"heading"}},
                      RuleSetCase{"BatteryOnly", {battery}, {"battery"}, {"batteryLevel"}},
                      RuleSetCase{"BothInOneRule",
                                  {[] {
                                    return all({yard(), heading(), battery()});
                                  }},
                                  {"heading", "battery"},
                                  {"location", "heading", "batteryLevel"}},
                      RuleSetCase{"BothInTwoRules",
                                  {heading, battery, heading},
                                  {"heading", "battery"},
                                  {"heading", "batteryLevel"}},
                      RuleSetCase{"Neither", {mornings}, {}, {"date"}},
                      RuleSetCase{"LocationOnly", {yard, speed}, {}, {"location"}},
                      RuleSetCase{"HeadingInASequence",
                                  {[] {
                                    // The heading filter sits two levels deep, in a composite
                                    // inside a sequence, so this case fails if keys are collected
                                    // from the outermost filter only.
                                    return std::make_shared<QLSequenceFilter>(
                                        std::vector<QLFilterPtr>{yard(),
                                                                 all({heading(), mornings()})},
                                        100, 0);
                                  }},
                                  {"heading"},
                                  {"location", "heading", "date"}},
                      RuleSetCase{"NoRules", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLRequisitionControllerTest, TokensFollowTheRuleSetAndTheSwitch) {
  controller->setEnabled(true);
  controller->setRuleSet(setOf({heading}));
  EXPECT_THAT(running(), ElementsAre("heading"));

  // Replacing the set while enabled has to release heading and acquire battery in the same call.
  controller->setRuleSet(setOf({battery}));
  EXPECT_THAT(running(), ElementsAre("battery"));
  EXPECT_THAT(headingSensor->switches, ElementsAre(true, false));

  controller->setEnabled(false);
  EXPECT_THAT(running(), IsEmpty());
  // The rule set survives being disabled, so enabling again restores battery without another
  // setRuleSet.
  controller->setEnabled(true);
  EXPECT_THAT(running(), ElementsAre("battery"));

  // A null rule set is allowed while enabled and returns every token.
  controller->setRuleSet(nullptr);
  EXPECT_THAT(running(), IsEmpty());
  EXPECT_EQ(headingSensor->tokensHeld() + batterySensor->tokensHeld(), 0u);
}

TEST_F(QLRequisitionControllerTest, SuppressedRulesNeedNothingUntilReleased) {
  // The rules are kept in variables because suppression names them by pointer; an equal rule built
  // anew would not be the same one.
  const auto north = rule(heading());
  const auto alsoNorth = rule(all({yard(), heading()}));
  const auto ruleSet = QLRuleSet::ruleSetWithRules({north, alsoNorth});
  const auto state = QLRuleSetState::stateForRuleSet(ruleSet);
  controller->setRuleSet(ruleSet);
  controller->setEnabled(true);

  // The state has to change before the controller is told. The call that follows then finds north
  // suppressed and alsoNorth still in need of heading.
  state->modifySuppressionOfRules({north}, true, QLSuppressionReason::retrigger);
  controller->enablementOfRules({north}, false);
  EXPECT_THAT(running(), ElementsAre("heading"));  // the other rule still needs it

  state->modifySuppressionOfRules({alsoNorth}, true, QLSuppressionReason::host);
  controller->enablementOfRules({alsoNorth}, false);
  EXPECT_THAT(running(), IsEmpty());
  // The set still contains both rules, but suppressed ones contribute no keys.
  EXPECT_EQ(controller->requiredCriterionKeys(), std::set<std::string>{});

  // The release names the same reason that suppressed north. The other rule stays suppressed, so
  // north alone brings the sensor back.
  state->modifySuppressionOfRules({north}, false, QLSuppressionReason::retrigger);
  controller->enablementOfRules({north}, true);
  EXPECT_THAT(running(), ElementsAre("heading"));
  // On when enabled, off when the second rule was suppressed, on at the release. Suppressing north
  // first left no trace, because the sensor was still needed.
  EXPECT_THAT(headingSensor->switches, ElementsAre(true, false, true));
}

TEST_F(QLRequisitionControllerTest, GivesItsTokensBackWhenDestroyed) {
  controller->setRuleSet(setOf({heading, battery}));
  controller->setEnabled(true);
  // Confirms that both tokens are held first; otherwise the checks after the reset would also pass
  // for sensors that never ran.
  ASSERT_EQ(headingSensor->tokensHeld() + batterySensor->tokensHeld(), 2u);
  controller.reset();
  EXPECT_FALSE(headingSensor->enabled());
  EXPECT_FALSE(batterySensor->enabled());
}

TEST(QLRequisitionControllerKeysTest, KeysWithoutARequirementAreNeverHeld) {
  auto sensor = std::make_shared<SwitchedSensor>();
  // The first entry has a key but no requirement, the second a requirement but no key. The third
  // is complete, yet no rule here asks for the battery level, so the sensor must stay off.
  QLRequisitionController controller({{QLCriterionKeyHeading, nullptr},
                                      {nullptr, accessOf(sensor)},
                                      {QLCriterionKeyBatteryLevel, accessOf(sensor)}});
  controller.setRuleSet(setOf({heading}));
  controller.setEnabled(true);
  EXPECT_FALSE(controller.holdsRequirement(QLCriterionKeyHeading));
  EXPECT_FALSE(sensor->enabled());
  // Being required and being held are separate: heading is still reported as needed although
  // nothing can be acquired for it.
  EXPECT_EQ(controller.requiredCriterionKeys(), std::set<std::string>{"heading"});
}

}  // namespace
}  // namespace zanthe
