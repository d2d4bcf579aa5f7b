/*
 * Exercises suppression of rules for several reasons at once, the exclusion of spatial objects
 * that follows from it, and the lookup of the state that belongs to a rule set. The tests change
 * suppression through modifySuppressionOfRules and read it back per rule, per reason and per
 * fence, while an observer records which calls changed an overall state. Each test builds its own
 * fences, rules and set, so no suppression carries over from one test to the next.
 */
#include "legacy/rules/state/QLRuleSetState.hpp"

#include <gtest/gtest.h>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using testing_rules::fence;

using Reason = QLSuppressionReason;

// Members initialise in declaration order, so the fences must come before the rules that hold
// them, and the rules before the set. Two rules share the depot and one holds the gate, so a test
// can suppress half of the depot's rules and use the gate as an untouched control.
struct TwoZones {
  std::shared_ptr<QLRuleFence> depot = fence("depot");
  std::shared_ptr<QLRuleFence> gate = fence("gate", 10.01, 50);
  std::shared_ptr<QLRule> depotIn =
      QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(depot), QLArray::Items{});
  std::shared_ptr<QLRule> depotOut =
      QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(depot), QLArray::Items{});
  std::shared_ptr<QLRule> gateIn =
      QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(gate), QLArray::Items{});
  std::shared_ptr<const QLRuleSet> set =
      QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{depotIn, depotOut, gateIn});
};

TEST(QLRuleSetStateTest, ARuleStaysSuppressedWhileAnyReasonHolds) {
  struct Step {
    bool suppress;
    Reason reason;
    // Expected answer over all reasons together; the answer for the step's own reason is simply
    // the suppress flag.
    bool suppressedAfter;
  };
  // The host disables the zone; its retrigger time and its daily period come and go meanwhile.
  const Step steps[] = {
      {true, Reason::host, true},       {true, Reason::retrigger, true},
      {false, Reason::retrigger, true}, {true, Reason::temporal, true},
      {false, Reason::temporal, true},  {false, Reason::temporal, true},
      {false, Reason::host, false},     {false, Reason::host, false},
      {true, Reason::retrigger, true},  {false, Reason::retrigger, false},
  };
  TwoZones zones;
  QLRuleSetState state(zones.set);
  int step = 0;
  for (const auto& s : steps) {
    // Reasons are held as flags, not counted: temporal is set once and lifted twice, and the rule
    // still stays suppressed until host is lifted in step 6.
    state.modifySuppressionOfRules({zones.depotIn}, s.suppress, s.reason);
    EXPECT_EQ(state.isRuleSuppressed(*zones.depotIn), s.suppressedAfter) << "step " << step;
    EXPECT_EQ(state.isRuleSuppressedFor(*zones.depotIn, s.reason), s.suppress) << "step " << step;
    EXPECT_FALSE(state.isRuleSuppressed(*zones.gateIn));
    ++step;
  }
}

TEST(QLRuleSetStateTest, ObjectIsExcludedOnlyWhenEveryRuleHoldingItIsSuppressed) {
  TwoZones zones;
  QLRuleSetState state(zones.set);
  std::vector<std::pair<std::size_t, bool>> reported;
  state.setEnablementObserver([&](const QLRuleSet::Rules& rules, bool enabled) {
    reported.emplace_back(rules.size(), enabled);
  });

  state.modifySuppressionOfRules({zones.depotIn}, true, Reason::retrigger);
  EXPECT_FALSE(state.isSpatialObjectExcluded(*zones.depot));
  // depotIn is already suppressed for retrigger, so only depotOut changes its overall state and
  // the observer gets one rule, not two.
  state.modifySuppressionOfRules({zones.depotOut, zones.depotIn}, true, Reason::host);
  EXPECT_TRUE(state.isSpatialObjectExcluded(*zones.depot));
  EXPECT_FALSE(state.isSpatialObjectExcluded(*zones.gate));
  state.modifySuppressionOfRules({zones.depotIn}, false, Reason::retrigger);
  EXPECT_TRUE(state.isSpatialObjectExcluded(*zones.depot));
  // Both rules lose their last reason in the same call, which gives a single report of two rules.
  state.modifySuppressionOfRules({zones.depotIn, zones.depotOut}, false, Reason::host);
  EXPECT_FALSE(state.isSpatialObjectExcluded(*zones.depot));
  // Only changes of the overall state are reported.
  EXPECT_EQ(reported,
            (std::vector<std::pair<std::size_t, bool>>{{1, false}, {1, false}, {2, true}}));

  // A rule of another set is no member.
  const auto stranger =
      QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(zones.gate), QLArray::Items{});
  // Holding the gate, a fence of this set, does not make the rule a member, so the call leaves no
  // trace.
  state.modifySuppressionOfRules({stranger}, true, Reason::host);
  EXPECT_FALSE(state.isRuleSuppressed(*stranger));
  EXPECT_TRUE(state.suppressedRules().empty());
}

TEST(QLRuleSetStateTest, OneStatePerLiveRuleSet) {
  TwoZones zones;
  const auto state = QLRuleSetState::stateForRuleSet(zones.set);
  EXPECT_EQ(QLRuleSetState::stateForRuleSet(zones.set), state);
  EXPECT_EQ(QLRuleSetState::stateForRuleSet(nullptr), nullptr);
  // Same contents but a different set object, alive at the same time, so the lookup must go by the
  // set itself and not by what it holds.
  TwoZones other;
  EXPECT_NE(QLRuleSetState::stateForRuleSet(other.set), state);
}

TEST(QLRuleSetStateTest, ReasonsHaveTextForms) {
  for (const auto r : {Reason::retrigger, Reason::host, Reason::temporal}) {
    EXPECT_EQ(suppressionReasonFromString(toString(r)), r);
  }
  EXPECT_EQ(toString(Reason::host), "host");
  EXPECT_EQ(suppressionReasonFromString("disabled"), std::nullopt);
}

}  // namespace
}  // namespace zanthe
