/*
 * Covers the backwards walk that can remove entries, the queries over a rule set, the calls that
 * clean out unusable rules and actions, and the deep comparison of rules. Several tests start from
 * everyKindRuleSet, which is valid as built, and spoil it in place through the references its
 * accessors return. The cleaning calls edit the set itself and return whether they removed
 * something, so the tests check the return value together with what is left.
 */
#include "legacy/rules/QLRuleSet.hpp"

#include <gtest/gtest.h>

#include "legacy/rules/QLRemovableIteration.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using namespace testing_rules;

TEST(QLRemovableIterationTest, VisitsBackwardsAndRemoves) {
  std::vector<int> empty;
  int calls = 0;
  QLRemovableIteration(empty, [&](int, bool&, bool&) { ++calls; });
  EXPECT_EQ(calls, 0);

  std::vector<int> all{1, 2, 3, 4};
  std::vector<int> visited;
  // Going from the back, a removal shifts only entries that were already visited, so removing at
  // every step still reaches each value once.
  QLRemovableIteration(all, [&](int v, bool&, bool& remove) {
    visited.push_back(v);
    remove = true;
  });
  EXPECT_EQ(visited, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_TRUE(all.empty());

  std::vector<int> some{1, 2, 3, 4, 5};
  visited.clear();
  QLRemovableIteration(some, [&](int v, bool& stop, bool& remove) {
    visited.push_back(v);
    remove = v % 2 == 0;
    // At 2 both flags are set: the removal is still carried out before the walk ends, so 2 is gone
    // and 1 is never visited.
    stop = v == 2;
  });
  EXPECT_EQ(visited, (std::vector<int>{5, 4, 3, 2}));
  EXPECT_EQ(some, (std::vector<int>{1, 3, 5}));
}

TEST(QLRuleSetTest, EveryKindOfFilterAndRangeValidates) {
  const auto set = everyKindRuleSet();
  EXPECT_TRUE(set->valid());
  // False means that nothing was removed, so a valid set passes through all three cleaning calls
  // unchanged.
  EXPECT_FALSE(set->removeRulesWithInvalidFilters());
  EXPECT_FALSE(set->removeInvalidRuleActions());
  EXPECT_FALSE(set->removeInvalidSetupTeardownActions());
  EXPECT_EQ(set->rules().size(), 3u);
  // The queries over all rules.
  std::vector<std::string> fences;
  for (const auto& f : set->fences()) fences.push_back(*f->ID());
  // Each fence is listed once, although both are held by two rules.
  EXPECT_EQ(fences, (std::vector<std::string>{"depot", "gate"}));
  EXPECT_EQ(set->beacons().size(), 1u);
  EXPECT_EQ(set->beaconFilters().size(), 1u);
  EXPECT_EQ(set->spatialObjects().size(), 3u);
  const auto counted = set->countedSpatialObjects();
  ASSERT_EQ(counted.size(), 3u);
  EXPECT_EQ(counted[0].second, 2u);  // the depot, in two rules
  EXPECT_EQ(counted[1].second, 2u);  // the gate
  // The copy is another object, so membership does not depend on the rule's address.
  EXPECT_TRUE(set->containsRule(*set->rules()[1]->copy()));
}

TEST(QLRuleSetTest, CleaningRemovesExactlyTheUnusableMembers) {
  const auto set = everyKindRuleSet();
  // A reference into the live rule: the assignment below replaces the actions inside the set, and
  // a copy here would leave the set valid.
  auto& actions = set->rules()[0]->actions().items();
  actions = {checked("ok", true), QLString::make("text"), checked("broken", false),
             QLNumber::make(7),   plain("plain"),         QLNull::null()};
  set->setupActions().items() = {QLString::make("s"), checked("bad setup", false),
                                 QLNumber::make(1), plain("p"), checked("good setup", true)};
  set->teardownActions().items() = {checked("bad teardown", false), QLNumber::make(2)};

  // In a rule only valid actions survive; the string, the number and the null go along with the
  // broken action.
  EXPECT_TRUE(set->removeInvalidRuleActions());
  EXPECT_EQ(idsOf(set->rules()[0]->actions()), (std::vector<std::string>{"ok", "plain"}));
  EXPECT_EQ(idsOf(set->rules()[2]->actions()), (std::vector<std::string>{"a", "b"}));
  // The flag belongs to one call: nothing left to remove, nothing reported.
  EXPECT_FALSE(set->removeInvalidRuleActions());

  // Set-up and teardown lists are judged differently from rule actions: strings and numbers stay,
  // and only the invalid actions go.
  EXPECT_TRUE(set->removeInvalidSetupTeardownActions());
  EXPECT_EQ(idsOf(set->setupActions()),
            (std::vector<std::string>{"string s", "number 1", "p", "good setup"}));
  EXPECT_EQ(idsOf(set->teardownActions()), (std::vector<std::string>{"number 2"}));
  EXPECT_FALSE(set->removeInvalidSetupTeardownActions());
}

TEST(QLRuleSetTest, RulesWithInvalidFiltersGo) {
  struct Case {
    const char* name;
    QLFilterPtr filter;
    // Serves as the expected validity, as the inverse of the removal result and as the number of
    // rules left.
    bool kept;
  };
  const auto noShape = std::make_shared<QLRuleFence>("n", "n", 0, nullptr);
  // Invalidity passes up from a fence to its filter and from a child to its composite, but not
  // from a beacon to its filter, so that rule is kept.
  const Case cases[] = {
      {"no filter", nullptr, false},
      {"fence filter without a fence", std::make_shared<QLFenceFilter>(nullptr), false},
      {"fence without a shape", std::make_shared<QLFenceFilter>(noShape), false},
      {"empty composite", std::make_shared<QLCompositeFilter>(), false},
      {"composite with an invalid child",
       std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
           std::make_shared<QLFenceFilter>(fence("f")), std::make_shared<QLFenceFilter>(nullptr)}),
       false},
      {"range filter of the wrong class",
       std::make_shared<QLSpeedFilter>(QLRangeSet(std::make_shared<QLDegreeRange>(0, 10))), false},
      {"range filter without ranges", std::make_shared<QLBearingFilter>(QLRangeSet()), false},
      {"beacon filter with an invalid beacon",
       std::make_shared<QLBeaconFilter>(beacon("b", false), 2), true},
      {"fence filter", std::make_shared<QLFenceFilter>(fence("f")), true},
  };
  for (const Case& c : cases) {
    const auto set = QLRuleSet::ruleSetWithRules({QLRule::ruleWithFilter(c.filter, plain("x"))});
    // Must be asked before the cleaning call, which takes the offending rule out of the set.
    EXPECT_EQ(set->valid(), c.kept) << c.name;
    EXPECT_EQ(set->removeRulesWithInvalidFilters(), !c.kept) << c.name;
    EXPECT_EQ(set->rules().size(), c.kept ? 1u : 0u) << c.name;
  }
  // Two null entries instead of rules: both must be dropped without being dereferenced.
  const auto withNull = QLRuleSet::ruleSetWithRules(QLRuleSet::Rules(2));
  EXPECT_TRUE(withNull->removeRulesWithInvalidFilters());
  EXPECT_TRUE(withNull->rules().empty());
}

TEST(QLRuleSetTest, RulesCompareDeeply) {
  const auto a = everyKindRuleSet(), b = everyKindRuleSet();
  // This includes the rule with the sequence filter, which equals only itself, so a copied rule
  // has to share its filter object with the source.
  for (const auto& rule : a->rules()) EXPECT_TRUE(rule->isDeepEqual(*rule->copy()));
  // A composite filter compares by value; a sequence filter does not declare deep comparison and
  // compares as the very same object only.
  EXPECT_TRUE(a->rules()[0]->isDeepEqual(*b->rules()[0]));
  EXPECT_FALSE(a->rules()[1]->isDeepEqual(*b->rules()[1]));
  EXPECT_FALSE(a->rules()[0]->isDeepEqual(*b->rules()[1]));
  // These two rules compared equal above, so the name alone now makes them differ.
  b->rules()[0]->setName("other");
  EXPECT_FALSE(a->rules()[0]->isDeepEqual(*b->rules()[0]));
}

}  // namespace
}  // namespace zanthe
