#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/ManualClock.hpp"
#include "zones/ZoneEvaluationContext.hpp"
#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/MotionConditions.hpp"
#include "zones/conditions/TimeConditions.hpp"

namespace zanthe {
namespace {

Date at(const char* utc) {
  return Date::fromUtcText(utc).value();
}

Fence someFence() {
  return json::decode<Fence>(R"({"geoFeatureId": "f", "name": "F",
      "geometry": {"type": "Circle", "coordinates": [10, 50], "radius": 100},
      "fence": {"accuracy": "low"}})")
      .value();
}

class ConditionKindsTest : public ::testing::Test {
 protected:
  // A context in a zone two hours east of UTC, with or without a hit at the given speed/course.
  std::unique_ptr<ZoneEvaluationContext> context() {
    return std::make_unique<ZoneEvaluationContext>(Zone{}, clock, TimeZone::fixed(2 * 3600));
  }
  std::unique_ptr<ZoneEvaluationContext> hitContext(double speed, double course) {
    auto c = context();
    Location fix;
    fix.coordinate = LocationCoordinate2D{50, 10};
    fix.horizontalAccuracy = 10;
    fix.speed = speed;
    fix.course = course;
    c->hittingGeofeature = HittingGeoFeature{GeoFeature(someFence()), std::nullopt, fix};
    return c;
  }

  ManualClock clock;
};

TEST_F(ConditionKindsTest, SpeedBoundsAreInclusive) {
  struct Case {
    double minimum, maximum, speed;
    bool expected;
  };
  const Case cases[] = {
      {0, 10, 10, true}, {0, 10, 0, true}, {0, 10, 10.0001, false}, {0, 10, -1, false},
      {5, 1, 3, false},  {5, 1, 5, false}, {7, 7, 7, true},         {-2, 0, -1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedCondition(c.minimum, c.maximum).evaluate(*hitContext(c.speed, 0)), c.expected)
        << c.minimum << "..." << c.maximum << " at " << c.speed;
  }
  EXPECT_FALSE(SpeedCondition(0, 10).evaluate(*context()));
}

TEST_F(ConditionKindsTest, TravelDirectionSectors) {
  struct Case {
    double from, to, course;
    bool expected;
  };
  const Case cases[] = {
      {0, 359.9, 0, true},
      {0, 359.9, 359.9, true},
      {0, 359.9, 180, true},
      {90, 90, 90, true},
      {90, 90, 90.1, false},
      {10, 20, 21, false},
      {0, 360, 10, false},
      {-5, 20, 10, false},
      {10, 20, -1, false},
      // A sector that crosses north wraps.
      {350, 10, 355, true},
      {350, 10, 5, true},
      {350, 10, 0, true},
      {350, 10, 10, true},
      {350, 10, 350, true},
      {350, 10, 180, false},
      {350, 10, 11, false},
      {350, 10, -1, false},
      {350, 360, 355, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TravelDirectionCondition(c.from, c.to).evaluate(*hitContext(1, c.course)), c.expected)
        << c.from << "..." << c.to << " at " << c.course;
  }
  EXPECT_FALSE(TravelDirectionCondition(0, 359.9).evaluate(*context()));
}

TEST_F(ConditionKindsTest, TravelPathIsAlwaysFalse) {
  EXPECT_FALSE(TravelPathCondition(0, false, 0).evaluate(*context()));
  EXPECT_FALSE(TravelPathCondition(1, true, 60).evaluate(*hitContext(1, 1)));
}

TEST_F(ConditionKindsTest, DwellTimeRecordsEntryThenNeedsMoreThanInterval) {
  clock.setNow(at("2026-06-01T08:00:00Z"));
  auto c = context();
  const DwellTimeCondition dwell(60);
  EXPECT_FALSE(dwell.evaluate(*c));
  EXPECT_EQ(c->state.dateEnteredZone, clock.now());
  clock.advance(60);
  EXPECT_FALSE(dwell.evaluate(*c));
  clock.advance(0.001);
  EXPECT_TRUE(dwell.evaluate(*c));
  EXPECT_EQ(c->state.dateEnteredZone, at("2026-06-01T08:00:00Z"));

  auto immediate = context();
  EXPECT_FALSE(DwellTimeCondition(0).evaluate(*immediate));
  clock.advance(0.001);
  EXPECT_TRUE(DwellTimeCondition(0).evaluate(*immediate));
}

TEST_F(ConditionKindsTest, RetriggerTimeIsInclusive) {
  clock.setNow(at("2026-06-01T08:00:00Z"));
  struct Case {
    double secondsSinceLeft;
    bool expected;
  };
  const Case cases[] = {{300, true}, {600, true}, {600.5, false}, {900, false}};
  for (const auto& c : cases) {
    auto context = this->context();
    context->state.dateLeftZone = clock.now().adding(-c.secondsSinceLeft);
    EXPECT_EQ(RetriggerTimeCondition(600).evaluate(*context), c.expected) << c.secondsSinceLeft;
  }
  EXPECT_TRUE(RetriggerTimeCondition(600).evaluate(*context()));
}

TEST_F(ConditionKindsTest, TimeOfDayWindowsAreStrict) {
  struct Case {
    const char* start;
    const char* end;
    const char* localTime;  // in the context's zone, UTC+2
    bool expected;
  };
  const Case cases[] = {
      {"0900", "1700", "09:00", false},
      {"0900", "1700", "09:01", true},
      {"0900", "1700", "16:59", true},
      {"0900", "1700", "17:00", false},
      {"0900", "1700", "03:00", false},
      {"1200", "1200", "12:00", false},
      {"1200", "1200", "13:00", false},
      // A window whose start is after its end spans midnight.
      {"2200", "0600", "23:00", true},
      {"2200", "0600", "05:00", true},
      {"2200", "0600", "00:00", true},
      {"2200", "0600", "22:00", false},
      {"2200", "0600", "06:00", false},
      {"2200", "0600", "12:00", false},
  };
  for (const auto& c : cases) {
    // 2026-06-01 local = UTC+2, so local hh:mm is UTC hh-2.
    const Date local = at((std::string("2026-06-01T") + c.localTime + ":30Z").c_str());
    clock.setNow(local.adding(-2 * 3600));
    const auto condition = TimeActiveCondition::make(c.start, c.end).value();
    EXPECT_EQ(condition.evaluate(*context()), c.expected)
        << c.start << "-" << c.end << " at " << c.localTime;
  }
}

TEST_F(ConditionKindsTest, TimeOfDayTextsAreValidated) {
  for (const char* bad : {"2400", "0960", "900", "09:00", "ab00", "", "09001", "-100"}) {
    EXPECT_FALSE(TimeActiveCondition::make(bad, "1700")) << bad;
    EXPECT_FALSE(TimeActiveCondition::make("0900", bad)) << bad;
  }
  EXPECT_TRUE(TimeActiveCondition::make("0000", "2359"));
}

TEST_F(ConditionKindsTest, DateRangeIsInclusiveAndReadsItsOwnOffsets) {
  const auto range =
      DateRangeCondition::make("2026-06-01T10:00:00+0200", "2026-06-01T12:00:00+02:00").value();
  struct Case {
    const char* now;
    bool expected;
  };
  const Case cases[] = {
      {"2026-06-01T07:59:59Z", false}, {"2026-06-01T08:00:00Z", true},
      {"2026-06-01T09:00:00Z", true},  {"2026-06-01T10:00:00Z", true},
      {"2026-06-01T10:00:01Z", false},
  };
  for (const auto& c : cases) {
    clock.setNow(at(c.now));
    EXPECT_EQ(range.evaluate(*context()), c.expected) << c.now;
  }
  // An end before the start answers true, as the backend relies on.
  clock.setNow(at("2030-01-01T00:00:00Z"));
  EXPECT_TRUE(DateRangeCondition::make("2026-06-02T00:00:00Z", "2026-06-01T00:00:00Z")
                  .value()
                  .evaluate(*context()));
}

TEST_F(ConditionKindsTest, DateTextsAreParsedStrictly) {
  EXPECT_EQ(DateRangeCondition::parseDate("2026-06-01T10:00:00-0130"), at("2026-06-01T11:30:00Z"));
  EXPECT_EQ(DateRangeCondition::parseDate("2024-02-29T00:00:00Z"), at("2024-02-29T00:00:00Z"));
  for (const char* bad : {"2026-06-01 10:00:00+0000", "2026-13-01T00:00:00Z",
                          "2025-02-29T00:00:00Z", "2026-06-01T24:00:00Z", "2026-06-01T10:00:00",
                          "2026-06-01T10:00:00+02", "June 1, 2026", "", "2026-06-01T10:00:00ZZ"}) {
    EXPECT_EQ(DateRangeCondition::parseDate(bad), std::nullopt) << bad;
  }
  EXPECT_FALSE(DateRangeCondition::make("soon", "2026-06-01T10:00:00Z"));
  EXPECT_FALSE(DateRangeCondition::make("2026-06-01T10:00:00Z", "later"));
}

// Counts its evaluations, to see where a combinator stops.
class CountingCondition final : public ZoneCondition {
 public:
  CountingCondition(bool answer, int& count) : answer_(answer), count_(count) {}
  bool evaluate(ZoneEvaluationContext&) const override {
    ++count_;
    return answer_;
  }
  ConditionCodingKey kind() const override { return ConditionCodingKey::never; }

 private:
  bool answer_;
  int& count_;
};

TEST_F(ConditionKindsTest, CombinatorsStopAtTheDecidingMember) {
  int count = 0;
  const auto yes = std::make_shared<CountingCondition>(true, count);
  const auto no = std::make_shared<CountingCondition>(false, count);
  EXPECT_TRUE(AndCondition({}).evaluate(*context()));
  EXPECT_FALSE(OrCondition({}).evaluate(*context()));
  EXPECT_FALSE(NeverCondition().evaluate(*context()));

  EXPECT_FALSE(AndCondition({yes, no, yes}).evaluate(*context()));
  EXPECT_EQ(count, 2);
  count = 0;
  EXPECT_TRUE(OrCondition({no, yes, no}).evaluate(*context()));
  EXPECT_EQ(count, 2);

  // A dwell condition after a false member is not evaluated, so it records no entry time.
  auto c = context();
  EXPECT_FALSE(AndCondition({no, std::make_shared<DwellTimeCondition>(5)}).evaluate(*c));
  EXPECT_FALSE(c->state.dateEnteredZone);
  // One that runs writes the shared state, which the next member sees.
  const auto entered = std::make_shared<DwellTimeCondition>(-1);
  EXPECT_TRUE(OrCondition({entered, entered}).evaluate(*c));
  EXPECT_TRUE(c->state.dateEnteredZone);
}

TEST_F(ConditionKindsTest, CheckedInNeedsEntryWithoutExit) {
  auto c = context();
  EXPECT_FALSE(c->isCheckedIn());
  c->state.dateEnteredZone = at("2026-06-01T08:00:00Z");
  EXPECT_TRUE(c->isCheckedIn());
  c->state.dateLeftZone = at("2026-06-01T07:00:00Z");
  EXPECT_FALSE(c->isCheckedIn());
  c->state.dateLeftZone = at("2026-06-01T09:00:00Z");
  EXPECT_FALSE(c->isCheckedIn());
}

}  // namespace
}  // namespace zanthe
