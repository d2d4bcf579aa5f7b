/*
 * Checks how sensor properties become the criterion values that filters judge. For a key, the
 * provider hands out a criterion provider; a filter is attached to it with the matching value key,
 * reads the current value on each evaluate, and observers of that key hear changes. The properties
 * are passed in as pointers, so each test declares them before the provider and they outlive it.
 * Where fence trackers are given, location values come from a tracker, and a callback chooses
 * between two of them.
 */
#include "legacy/engine/QLRuleDependencyProvider.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"

namespace zanthe {
namespace {

// NaN fails every ordered comparison, so a test such as "accuracy below zero" would let it
// through. The cases below make sure it ends up as no value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The number a criterion value carries; nothing for the monostate.
std::optional<double> numberOf(const QLCriterionValue& value) {
  if (const auto* number = std::get_if<double>(&value)) return *number;
  // A value of some other type fails the test here, so it cannot pass silently as a missing
  // number.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
  return std::nullopt;
}

struct HeadingCase {
  const char* name;
  std::optional<Heading> heading;
  std::optional<double> degrees;
};

class HeadingValueTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingValueTest, IsTheTrueHeadingElseTheMagneticOne) {
  EXPECT_EQ(numberOf(QLRuleDependencyProvider::headingValue(GetParam().heading)),
            GetParam().degrees);
}

// A true heading of 0 is a valid north and must not be taken for missing, while -1 means unknown
// and falls back to the magnetic 80. A negative or NaN accuracy voids the whole reading, even with
// both headings present.
INSTANTIATE_TEST_SUITE_P(
    Headings, HeadingValueTest,
    ::testing::Values(
        HeadingCase{"None", std::nullopt, std::nullopt},
        HeadingCase{"True", Heading{.magneticHeading = 80, .trueHeading = 83, .headingAccuracy = 5},
                    83},
        HeadingCase{"TrueNorth",
                    Heading{.magneticHeading = 357, .trueHeading = 0, .headingAccuracy = 5}, 0},
        HeadingCase{"MagneticWhileTrueUnknown",
                    Heading{.magneticHeading = 80, .trueHeading = -1, .headingAccuracy = 5}, 80},
        HeadingCase{"InvalidAccuracy",
                    Heading{.magneticHeading = 80, .trueHeading = 83, .headingAccuracy = -1},
                    std::nullopt},
        HeadingCase{"NaNAccuracy",
                    Heading{.magneticHeading = 80, .trueHeading = 83, .headingAccuracy = kNaN},
                    std::nullopt},
        HeadingCase{"NaNMagnetic",
                    Heading{.magneticHeading = kNaN, .trueHeading = -1, .headingAccuracy = 5},
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct BatteryCase {
  const char* name;
  double charge;
  std::optional<double> percent;
};

class BatteryLevelValueTest : public ::testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryLevelValueTest, IsWholePercentWhileKnown) {
  EXPECT_EQ(numberOf(QLRuleDependencyProvider::batteryLevelValue(GetParam().charge)),
            GetParam().percent);
}

// The float case calls for rounding: 0.3499999940395355 times 100 is just under 35, and cutting
// off the fraction would give 34.
INSTANTIATE_TEST_SUITE_P(
    Charges, BatteryLevelValueTest,
    ::testing::Values(BatteryCase{"Half", 0.5, 50}, BatteryCase{"Full", 1.0, 100},
                      BatteryCase{"Empty", 0.0, 0},
                      // The platform's float: 0.35f widened is 0.3499999940395355.
                      BatteryCase{"FloatLevel", static_cast<double>(0.35f), 35},
                      BatteryCase{"Unknown", -1.0, std::nullopt},
                      BatteryCase{"NaN", kNaN, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the provider, a filter of each kind reads the sensor's current value and hears its
// changes.
TEST(QLRuleDependencyProviderTest, BindsHeadingAndBatteryFiltersToTheirSensors) {
  // Both sensors start without a usable reading: the heading is empty and the charge is -1, the
  // unknown level.
  QLObservableProperty<std::optional<Heading>> heading{"heading"};
  QLObservableProperty<double> charge{"charge", -1};
  QLRuleDependencyProvider provider({.heading = &heading, .batteryCharge = &charge});

  QLHeadingFilter east(
      QLRangeSet(std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(45, 135))));
  QLBatteryLevelFilter low(QLRangeSet(QLIntegerRange::rangeWithMinimum(0, 20)));
  int changes = 0;
  std::vector<std::shared_ptr<QLKVObservation>> observations;
  for (QLRangeSetFilter* filter :
       {static_cast<QLRangeSetFilter*>(&east), static_cast<QLRangeSetFilter*>(&low)}) {
    const QLCriterionKey key = filter->criterionKey();
    const auto bound = provider.criterionProviderForCriterionKey(key);
    ASSERT_NE(bound, nullptr) << key;
    EXPECT_EQ(provider.valueKeyForCriterionKey(key), key);
    filter->setCriterionProvider(bound, key, provider.valueKeyForCriterionKey(key));
    // The observations are collected outside the loop so that they are still held when the sensors
    // change further down.
    observations.push_back(bound->observeValue(key, [&] { ++changes; }));
  }
  const QLFilterEvaluationContext now{Date{}};
  EXPECT_FALSE(east.evaluate(now));
  // An unknown charge of -1 must not pass as a low battery, so the filter for 0 to 20 percent
  // stays false.
  EXPECT_FALSE(low.evaluate(now));

  heading.set(Heading{.magneticHeading = 88, .trueHeading = 90, .headingAccuracy = 10});
  charge.set(0.15);
  // One notice for each property set, as each filter's key was observed once.
  EXPECT_EQ(changes, 2);
  // The true heading 90 lies within 45 to 135, and a charge of 0.15 becomes 15 percent, within 0
  // to 20.
  EXPECT_TRUE(east.evaluate(now));
  EXPECT_TRUE(low.evaluate(now));

  heading.set(Heading{.magneticHeading = 178, .trueHeading = 180, .headingAccuracy = 10});
  charge.set(-1);
  EXPECT_FALSE(east.evaluate(now));
  EXPECT_FALSE(low.evaluate(now));
}

// With the trackers given, a rule's fence and speed filters judge the one fix the running tracker
// judged last: a newer fix of the sensor, not yet judged, is neither seen nor a change.
TEST(QLRuleDependencyProviderTest, AFenceAndASpeedFilterJudgeTheFixTheTrackerJudged) {
  // The point takes longitude first, whereas the coordinate of a Location below takes latitude
  // first. Swapping either would put the fix and the fence in different places.
  auto fence =
      std::make_shared<QLRuleFence>("fence-1", "Yard", QLFence::kHighAccuracy,
                                    std::make_shared<QLCircle>(QLPoint(13.405, 52.52), 100.0));
  QLObservableProperty<std::optional<Location>> sensor{"location"};
  QLObservableProperty<std::optional<Location>> judged{"location"};
  QLObservableProperty<std::optional<Location>> nativeJudged{"location"};
  QLObservableProperty<QLRuleDependencyProvider::Fences> hits{"hittingFences"};
  QLObservableProperty<QLRuleDependencyProvider::Fences> nativeHits{"hittingFences"};
  // The callback captures this flag by reference, so setting it later redirects the provider and
  // its bound filters without binding them again.
  bool native = false;
  QLRuleDependencyProvider provider(
      {.location = &sensor,
       .fenceTracker = {.location = &judged, .hits = &hits},
       .nativeFenceTracker = {.location = &nativeJudged, .hits = &nativeHits},
       .nativeEngine = [&] { return native; }});
  auto inYard = std::make_shared<QLFenceFilter>(fence);
  auto slow = std::make_shared<QLSpeedFilter>(QLRangeSet(QLDoubleRange::rangeWithMinimum(0, 8)));
  QLCompositeFilter rule(std::vector<QLFilterPtr>{inYard, slow});
  const auto bound = provider.criterionProviderForCriterionKey(QLCriterionKeyLocation);
  ASSERT_NE(bound, nullptr);
  for (auto* filter : {static_cast<QLPCriteriaFilter*>(inYard.get()),
                       static_cast<QLPCriteriaFilter*>(slow.get())}) {
    filter->setCriterionProvider(bound, QLCriterionKeyLocation, "location");
  }
  int changes = 0;
  const auto observation = bound->observeValue("location", [&] { ++changes; });
  const auto at = [](double longitude, double speed) {
    return Location{.coordinate = {52.52, longitude}, .horizontalAccuracy = 5, .speed = speed};
  };
  const QLFilterEvaluationContext now{Date{}};

  hits.set({fence});
  judged.set(at(13.405, 12));  // in the yard, too fast
  EXPECT_FALSE(rule.evaluate(now));
  // Clears the notices from the setup above, so the next checks count only what follows.
  changes = 0;
  sensor.set(at(13.42, 3));  // slow, out of the yard: not judged yet
  EXPECT_EQ(changes, 0);
  // Mixing sources would show here: the old hit in the yard together with the new speed of 3 would
  // satisfy both filters, although no single fix did.
  EXPECT_FALSE(rule.evaluate(now));
  hits.set({});
  judged.set(at(13.42, 3));
  // One notice comes from the hits and one from the judged fix, since a location observer hears
  // both.
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(rule.evaluate(now));
  // The native engine's tracker speaks for the native engine.
  native = true;
  // The other tracker's hits are still empty, so the rule can become true only through the native
  // pair: a hit in the yard and a speed of 3, within 0 to 8.
  nativeHits.set({fence});
  nativeJudged.set(at(13.405, 3));
  EXPECT_TRUE(rule.evaluate(now));
}

TEST(QLRuleDependencyProviderTest, KeysWithoutASourceStayUnbound) {
  // With no sources given, each key yields a null provider, which is why the tests above check the
  // pointer before binding a filter.
  QLRuleDependencyProvider provider({});
  for (const QLCriterionKey key :
       {QLCriterionKeyLocation, QLCriterionKeyDate, QLCriterionKeyBeacons, QLCriterionKeyHeading,
        QLCriterionKeyBatteryLevel}) {
    EXPECT_EQ(provider.criterionProviderForCriterionKey(key), nullptr) << key;
  }
}

}  // namespace
}  // namespace zanthe
