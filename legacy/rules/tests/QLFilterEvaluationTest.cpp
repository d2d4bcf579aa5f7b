#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/tests/CriterionFixtures.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using testing_rules::at;
using testing_rules::beacon;
using testing_rules::fence;
using testing_rules::seen;
using testing_rules::ValueProvider;

constexpr double kHour = 3600;
// 2001-01-01 in UTC, the day the range filters below are read on.
constexpr Date kDay{0};

QLFilterPtr hours(double from, double to) {
  return std::make_shared<QLTimeOfDayRangeFilter>(
      QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
          QLTimeOfDay::timeOfDayWithHours(static_cast<int>(from)),
          QLTimeOfDay::timeOfDayWithHours(static_cast<int>(to)))));
}

// Binds every criteria filter of the tree to `provider` for each key it requires.
void bindAll(QLFilter& root, const std::shared_ptr<ValueProvider>& provider) {
  root.enumerateFiltersUsingBlock([&](const QLFilter& f, bool&) {
    if (auto* criteria = dynamic_cast<QLPCriteriaFilter*>(const_cast<QLFilter*>(&f))) {
      for (const auto key : criteria->requiredCriterionKeys()) {
        criteria->setCriterionProvider(provider, key, key);
      }
    }
  });
}

struct VerdictCase {
  const char* name;
  std::function<QLFilterPtr()> make;
  QLCriterionValue value;
  Date now;
  bool passes;
};

class FilterVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(FilterVerdictTest, PassesExactlyForItsCriteria) {
  const auto& c = GetParam();
  const auto filter = c.make();
  const auto provider = std::make_shared<ValueProvider>();
  provider->set(c.value);
  bindAll(*filter, provider);
  EXPECT_EQ(filter->evaluate({c.now}), c.passes);
  EXPECT_EQ(filter->lastEvaluation(), c.passes);
}

const auto kDepot = [] { return std::make_shared<QLFenceFilter>(fence("depot", 10, 50)); };
const auto kDoorNear = [] { return std::make_shared<QLBeaconFilter>(beacon("door"), 2); };
const auto kSpeed = [] {
  return std::make_shared<QLSpeedFilter>(QLRangeSet(QLDoubleRange::rangeWithMinimum(0, 2.5)));
};
const auto kNorth = [] {
  return std::make_shared<QLHeadingFilter>(
      QLRangeSet(std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(350, 10))));
};
const auto kBattery = [] {
  return std::make_shared<QLBatteryLevelFilter>(
      QLRangeSet(QLIntegerRange::rangeWithMinimum(20, 100)));
};
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Kinds, FilterVerdictTest,
    ::testing::Values(
        VerdictCase{"FenceInside", kDepot, at(10, 50), kDay, true},
        VerdictCase{"FenceOutside", kDepot, at(10, 50.01), kDay, false},
        VerdictCase{"FenceWithoutLocation", kDepot, {}, kDay, false},
        VerdictCase{"FenceAtNaN", kDepot, at(kNaN, 50), kDay, false},
        VerdictCase{"FenceGivenANumber", kDepot, 3.0, kDay, false},
        VerdictCase{"BeaconImmediate", kDoorNear, seen(1, 2, 1), kDay, true},
        VerdictCase{"BeaconNear", kDoorNear, seen(1, 2, 2), kDay, true},
        VerdictCase{"BeaconFar", kDoorNear, seen(1, 2, 3), kDay, false},
        VerdictCase{"BeaconUnknownProximity", kDoorNear, seen(1, 2, 0), kDay, false},
        VerdictCase{"BeaconUuidInLowerCase", kDoorNear,
                    seen(1, 2, 1, "f7826da6-4fa2-4e98-8024-bc5b71e0893e"), kDay, true},
        VerdictCase{"OtherMinor", kDoorNear, seen(1, 3, 1), kDay, false},
        VerdictCase{"NoBeaconsSeen", kDoorNear, {}, kDay, false},
        VerdictCase{"WithinHours", [] { return hours(8, 18); }, {}, kDay.adding(9 * kHour), true},
        VerdictCase{"BeforeHours", [] { return hours(8, 18); }, {}, kDay.adding(7 * kHour), false},
        VerdictCase{"OvernightHoursAfterMidnight", [] { return hours(22, 2); }, {},
                    kDay.adding(25 * kHour), true},
        VerdictCase{"OvernightHoursAtNoon", [] { return hours(22, 2); }, {},
                    kDay.adding(12 * kHour), false},
        VerdictCase{"SlowEnough", kSpeed, at(10, 50, 1.5), kDay, true},
        VerdictCase{"TooFast", kSpeed, at(10, 50, 4), kDay, false},
        VerdictCase{"SpeedUnknown", kSpeed, at(10, 50), kDay, false},
        VerdictCase{"HeadingAcrossNorth", kNorth, 5.0, kDay, true},
        VerdictCase{"HeadingEast", kNorth, 90.0, kDay, false},
        VerdictCase{"HeadingNaN", kNorth, kNaN, kDay, false},
        VerdictCase{"BatteryHighEnough", kBattery, 55.0, kDay, true},
        VerdictCase{"BatteryLow", kBattery, 10.0, kDay, false},
        VerdictCase{"CompositeAllPass",
                    [] {
                      return std::make_shared<QLCompositeFilter>(
                          std::vector<QLFilterPtr>{kDepot(), hours(8, 18)});
                    },
                    at(10, 50), kDay.adding(9 * kHour), true},
        VerdictCase{"CompositeOneFails",
                    [] {
                      return std::make_shared<QLCompositeFilter>(
                          std::vector<QLFilterPtr>{kDepot(), hours(8, 18)});
                    },
                    at(10, 50), kDay.adding(20 * kHour), false},
        VerdictCase{"EmptyComposite", [] { return std::make_shared<QLCompositeFilter>(); }, {},
                    kDay, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QLFilterEvaluationTest, AnUnboundCriteriaFilterNeverPasses) {
  auto depot = std::make_shared<QLFenceFilter>(fence("depot", 10, 50));
  EXPECT_FALSE(depot->evaluate({kDay}));
}

TEST(QLFilterEvaluationTest, WithinProximityFollowsTheRequiredProximity) {
  struct Case {
    std::int64_t proximity, required;
    bool within;
  };
  const Case cases[] = {{1, 1, true},  {2, 1, false}, {2, 2, true}, {3, 2, false}, {3, 3, true},
                        {0, 3, false}, {0, 0, true},  {0, 4, true}, {3, 0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(QLWithinProximity(c.proximity, c.required), c.within)
        << c.proximity << " for " << c.required;
  }
}

// Two fences and a beacon under one countable filter, each fed its own location or sightings.
class CountableEvaluationTest : public ::testing::Test {
 public:
  template <class Countable>
  std::shared_ptr<Countable> make(double percentage, double timeOut) {
    auto filter = std::make_shared<Countable>(std::vector<QLFilterPtr>{depot, gate, door},
                                              percentage, timeOut);
    bindAll(*filter, location);
    door->setCriterionProvider(beacons, QLCriterionKeyBeacons, "beacons");
    return filter;
  }

  std::shared_ptr<QLFenceFilter> depot = std::make_shared<QLFenceFilter>(fence("depot", 10, 50));
  std::shared_ptr<QLFenceFilter> gate = std::make_shared<QLFenceFilter>(fence("gate", 11, 50));
  std::shared_ptr<QLBeaconFilter> door = std::make_shared<QLBeaconFilter>(beacon("door"), 3);
  std::shared_ptr<ValueProvider> location = std::make_shared<ValueProvider>();
  std::shared_ptr<ValueProvider> beacons = std::make_shared<ValueProvider>();
};

struct CountStep {
  QLCriterionValue location;
  QLCriterionValue beacons;
  double at;  // seconds after kDay
  bool passes;
  std::size_t crossed;
};

TEST_F(CountableEvaluationTest, PercentageCountsCrossingsUntilTheirTimeOut) {
  auto filter = make<QLPercentageCrossedFilter>(60, 100);
  const CountStep steps[] = {
      {at(10, 50), {}, 0, false, 1},  // depot: 1 of 3
      {at(0, 0), {}, 10, false, 1},   // leaving does not undo a crossing
      {at(11, 50), {}, 50, true, 2},  // gate: 2 of 3 reach 60 %
      {at(0, 0), {}, 101, false, 1},  // the depot's crossing timed out
      {at(0, 0), seen(1, 2, 3), 120, true, 2},
      {at(0, 0), {}, 500, false, 0},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    location->set(steps[i].location);
    beacons->set(steps[i].beacons);
    EXPECT_EQ(filter->evaluate({kDay.adding(steps[i].at)}), steps[i].passes) << "step " << i;
    EXPECT_EQ(filter->crossedFilters().size(), steps[i].crossed) << "step " << i;
  }
}

TEST_F(CountableEvaluationTest, SequenceCountsChildrenOnlyInTheirOrder) {
  auto filter = make<QLSequenceFilter>(100, 0);
  const CountStep steps[] = {
      {at(11, 50), seen(1, 2, 1), 0, false, 0},   // gate and door before the depot: nothing
      {at(10, 50), seen(1, 2, 1), 10, false, 1},  // depot; the door waits for the gate
      {at(11, 50), {}, 20, false, 2},
      {at(0, 0), seen(1, 2, 2), 30, true, 3},
      {at(0, 0), {}, 1e6, true, 3},  // no time-out: the crossings stay
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    location->set(steps[i].location);
    beacons->set(steps[i].beacons);
    EXPECT_EQ(filter->evaluate({kDay.adding(steps[i].at)}), steps[i].passes) << "step " << i;
    EXPECT_EQ(filter->crossedFilters().size(), steps[i].crossed) << "step " << i;
  }
  EXPECT_EQ(filter->lastCrossedFilter(), door.get());
}

}  // namespace
}  // namespace zanthe
