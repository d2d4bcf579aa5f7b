#include "legacy/rules/filters/QLFilters.hpp"

#include <gtest/gtest.h>

#include "legacy/rules/objects/QLDeepComparison.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using namespace testing_rules;

std::vector<std::string_view> walkOrder(const QLFilter& root) {
  std::vector<std::string_view> order;
  root.enumerateFiltersUsingBlock(
      [&](const QLFilter& f, bool&) { order.push_back(f.className()); });
  return order;
}

TEST(QLFilterGraphTest, WalkIsDepthFirstFromTheRoot) {
  const auto leaf = std::make_shared<QLFenceFilter>(fence("a"));
  const auto inner = std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{leaf});
  const auto root = std::make_shared<QLSequenceFilter>(
      std::vector<QLFilterPtr>{inner, std::make_shared<QLBeaconFilter>(beacon("b"), 1)}, 100, 0);
  EXPECT_EQ(walkOrder(*root),
            (std::vector<std::string_view>{"QLSequenceFilter", "QLCompositeFilter", "QLFenceFilter",
                                           "QLBeaconFilter"}));
  int visited = 0;
  root->enumerateFiltersUsingBlock([&](const QLFilter&, bool& stop) { stop = ++visited == 2; });
  EXPECT_EQ(visited, 2);
  EXPECT_TRUE(root->anyFilterPassingTest(
      [](const QLFilter& f) { return dynamic_cast<const QLBeaconFilter*>(&f) != nullptr; }));
  EXPECT_FALSE(leaf->anyFilterPassingTest(
      [](const QLFilter& f) { return dynamic_cast<const QLBeaconFilter*>(&f) != nullptr; }));
  // A tree that holds itself is walked once through each node.
  inner->filters().push_back(inner);
  EXPECT_EQ(walkOrder(*inner).size(), 2u);
  inner->filters().clear();
}

TEST(QLFilterGraphTest, SpatialQueries) {
  const auto depot = fence("depot");
  const auto valid = beacon("valid"), invalid = beacon("invalid", false);
  const auto tree = std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
      std::make_shared<QLFenceFilter>(depot), std::make_shared<QLFenceFilter>(nullptr),
      std::make_shared<QLBeaconFilter>(valid, 1), std::make_shared<QLBeaconFilter>(invalid, 2),
      std::make_shared<QLFenceFilter>(depot)});
  EXPECT_EQ(tree->fences(), std::vector<std::shared_ptr<QLRuleFence>>{depot});
  EXPECT_EQ(tree->beacons(), (std::vector<std::shared_ptr<QLBeacon>>{valid, invalid}));
  const auto filters = tree->beaconFilters();
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0]->beacon(), valid);
  EXPECT_EQ(tree->spatialObjects().size(), 3u);
  const auto counted = tree->countedSpatialObjects();
  ASSERT_EQ(counted.size(), 3u);
  EXPECT_EQ(counted[0].first, depot);
  EXPECT_EQ(counted[0].second, 2u);

  const auto timeOnly = std::make_shared<QLTimeOfDayRangeFilter>(QLRangeSet(
      QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(1), 60.0)));
  EXPECT_TRUE(timeOnly->fences().empty());
  EXPECT_TRUE(timeOnly->beacons().empty());
  EXPECT_TRUE(timeOnly->beaconFilters().empty());
  EXPECT_TRUE(timeOnly->spatialObjects().empty());
}

TEST(QLFilterGraphTest, LastCrossedFilter) {
  const auto a = std::make_shared<QLFenceFilter>(fence("a"));
  const auto b = std::make_shared<QLFenceFilter>(fence("b"));
  const auto c = std::make_shared<QLFenceFilter>(fence("c"));
  QLSequenceFilter sequence({a, b, c}, 100, 0);
  EXPECT_EQ(sequence.lastCrossedFilter(), nullptr);
  sequence.markCrossed(*b, Date{20});
  sequence.markCrossed(*a, Date{10});
  EXPECT_EQ(sequence.lastCrossedFilter(), b.get());
  sequence.markCrossed(*c, Date{20});  // a tie goes to the later child
  EXPECT_EQ(sequence.lastCrossedFilter(), c.get());
  sequence.markCrossed(*a, Date{30});
  EXPECT_EQ(sequence.lastCrossedFilter(), a.get());
}

TEST(QLFilterGraphTest, SpansOfTheTree) {
  const auto morning = std::make_shared<QLTimeOfDayRangeFilter>(
      QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
          QLTimeOfDay::timeOfDayWithHours(8), QLTimeOfDay::timeOfDayWithHours(10))));
  const auto noon = std::make_shared<QLTimeOfDayRangeFilter>(
      QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
          QLTimeOfDay::timeOfDayWithHours(9), QLTimeOfDay::timeOfDayWithHours(13))));
  const QLCompositeFilter both({morning, noon, std::make_shared<QLFenceFilter>(fence("f"))});
  const QLTimeOfDayRangeSet hours = both.timeOfDayRangeSet();
  ASSERT_EQ(hours.count(), 1u);
  EXPECT_EQ(hours[0]->startPosition(), 8 * 3600);
  EXPECT_EQ(hours[0]->interval(), 5 * 3600);
  EXPECT_EQ(both.dateRangeSet().count(), 0u);
}

TEST(QLFilterGraphTest, DeepEquality) {
  const auto x = everyKindRuleSet(), y = everyKindRuleSet();
  EXPECT_TRUE(QLDeepComparison(x->rules()[0]->filter().get(), y->rules()[0]->filter().get()));
  const QLFenceFilter a(fence("same")), b(fence("same")), c(fence("other"));
  EXPECT_TRUE(a.isDeepEqual(b));
  EXPECT_FALSE(a.isDeepEqual(c));
  const QLBeaconFilter near(beacon("b"), 1), far(beacon("b"), 3);
  EXPECT_FALSE(near.isDeepEqual(far));
}

}  // namespace
}  // namespace zanthe
