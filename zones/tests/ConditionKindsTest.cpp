/*
 * Checks when each kind of condition answers true by evaluating it against a context built for the
 * case. The fixture's manual clock supplies the current time, so a test sets or advances it before
 * it evaluates. Motion conditions read the speed and course of the hit stored in the context,
 * while dwell and retrigger conditions work with the entry and exit dates in the context's state.
 * Further tests cover the parsing of time and date texts, the point at which combinators stop, and
 * the checked-in state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/ManualClock.hpp"
#include "zones/ZoneEvaluationContext.hpp"
#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/MotionConditions.hpp"
#include "zones/conditions/TimeConditions.hpp"

namespace zanthe {
namespace {

// value() throws when the text does not parse, so a mistyped date fails the test at once instead
// of letting it go on with a wrong time.
Date at(const char* utc) {
  return Date::fromUtcText(utc).value();
}

// Gives hitContext a fence to be hit. The cases vary only the speed and course of the fix, not
// this fence.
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
    // Latitude comes first here, while the fence's JSON writes longitude first, so both name the
    // same place.
    fix.coordinate = LocationCoordinate2D{50, 10};
    fix.horizontalAccuracy = 10;
    fix.speed = speed;
    fix.course = course;
    c->hittingGeofeature = HittingGeoFeature{GeoFeature(someFence()), std::nullopt, fix};
    return c;
  }

  // Contexts follow this clock after they are built, so advancing it changes what an existing
  // context answers. The test framework builds a new fixture for each test, so a time set in one
  // does not carry over to another.
  ManualClock clock;
};

// Both bounds belong to the range: 10 passes 0...10 and 10.0001 does not. Reversed bounds such as
// 5...1 match nothing, not even 5. A negative speed gets no special treatment, so -1 lies within
// -2...0. Without a hit there is no speed to compare and the answer is false.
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

// With from <= to the course must lie between them, ends included. With from > to the sector
// crosses north, and either side is enough: for 350...10, course 355 passes as >= 350 and 5 as <=
// 10, while 180 passes neither. Bounds must be at least 0 and below 360, or the sector matches
// nothing, which is why 0...360 fails at 10. A negative course is refused first, since -1 would
// otherwise pass as <= 10.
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

// The first evaluation stores the current time as the entry date, and later ones measure from it
// without overwriting it. The elapsed time must exceed the interval: exactly 60 seconds is still
// false, 60.001 is true.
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
  // An interval of 0 is not met by the evaluation that records the entry. The entry date is kept
  // in the context and not in the condition, so the new condition object built below still finds
  // it.
  EXPECT_FALSE(DwellTimeCondition(0).evaluate(*immediate));
  clock.advance(0.001);
  EXPECT_TRUE(DwellTimeCondition(0).evaluate(*immediate));
}

// True while no more than the interval has passed since the zone was left: 600 seconds passes,
// 600.5 does not. A context without an exit date also answers true, as the last check shows.
TEST_F(ConditionKindsTest, RetriggerTimeIsInclusive) {
  clock.setNow(at("2026-06-01T08:00:00Z"));
  struct Case {
    double secondsSinceLeft;
    bool expected;
  };
  const Case cases[] = {{300, true}, {600, true}, {600.5, false}, {900, false}};
  for (const auto& c : cases) {
    // The local variable hides the fixture's method of the same name, even within its own
    // initializer, so this-> is needed to reach the method.
    auto context = this->context();
    context->state.dateLeftZone = clock.now().adding(-c.secondsSinceLeft);
    EXPECT_EQ(RetriggerTimeCondition(600).evaluate(*context), c.expected) << c.secondsSinceLeft;
  }
  EXPECT_TRUE(RetriggerTimeCondition(600).evaluate(*context()));
}

// Times are compared as hours * 100 + minutes, and neither end belongs to the window. With start >
// end, a time after the start or before the end is inside: for 2200 to 0600, 2300 passes and 1200
// does not. Equal texts shut the window altogether. The numbers are not checked as clock times, so
// 1000 to 0960 wraps as well, and 09:59 passes because 959 < 960.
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
      // The texts are whole numbers compared with hours * 100 + minutes.
      {"930", "1700", "09:31", true},
      {"930", "1700", "09:30", false},
      {"2200", "2400", "23:59", true},
      {"0000", "2400", "00:00", false},
      {"0000", "2400", "00:01", true},
      {"1000", "0960", "09:59", true},
      // A text that is no whole number shuts the window at every hour.
      {"09:00", "1700", "12:00", false},
      {"0900", "5pm", "12:00", false},
      {"", "2400", "12:00", false},
  };
  for (const auto& c : cases) {
    // 2026-06-01 local = UTC+2, so local hh:mm is UTC hh-2.
    const Date local = at((std::string("2026-06-01T") + c.localTime + ":30Z").c_str());
    // The local time was parsed as if it were UTC, so two hours are taken off to get the real
    // instant: 09:01:30 becomes 07:01:30Z, which the context shows as 09:01 again. The 30 seconds
    // prove that seconds are dropped, since 09:00:30 still counts as 900 and stays outside a
    // window that starts at 0900.
    clock.setNow(local.adding(-2 * 3600));
    const TimeActiveCondition condition(c.start, c.end);
    EXPECT_EQ(condition.evaluate(*context()), c.expected)
        << c.start << "-" << c.end << " at " << c.localTime;
  }
}

// The whole text must be at most one sign followed by digits, and the value must fit an int.
// Spaces, a colon, a decimal point or a second sign make it unreadable. Ranges are not checked
// here, so "0960" gives 960 and "-100" gives -100.
TEST_F(ConditionKindsTest, TimeOfDayTextsReadAsWholeNumbers) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"0900", 900},
      {"930", 930},
      {"2400", 2400},
      {"0960", 960},
      {"+930", 930},
      {"-100", -100},
      {"0", 0},
      {"09:00", std::nullopt},
      {"ab00", std::nullopt},
      {"", std::nullopt},
      {" 930", std::nullopt},
      {"930 ", std::nullopt},
      {"9.5", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"++5", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeActiveCondition::parseHourMinute(c.text), c.value) << '"' << c.text << '"';
    // Each text is tried in both positions beside a readable partner, so unreadableText() must
    // examine both ends and return the faulty text itself.
    const TimeActiveCondition asStart(c.text, "1700");
    const TimeActiveCondition asEnd("0900", c.text);
    EXPECT_EQ(asStart.unreadableText(),
              c.value ? std::nullopt : std::optional<std::string>(c.text));
    EXPECT_EQ(asEnd.unreadableText(), c.value ? std::nullopt : std::optional<std::string>(c.text));
  }
}

TEST_F(ConditionKindsTest, DateRangeIsInclusiveAndReadsItsOwnOffsets) {
  // Offsets are accepted with and without a colon. The range runs from 08:00:00Z to 10:00:00Z, and
  // both of those instants are inside, while one second before or after is not.
  const DateRangeCondition range("2026-06-01T10:00:00+0200", "2026-06-01T12:00:00+02:00");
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
  // The clock stands years after both dates, so the true answer comes from their reversed order
  // and not from lying between them.
  EXPECT_TRUE(
      DateRangeCondition("2026-06-02T00:00:00Z", "2026-06-01T00:00:00Z").evaluate(*context()));
}

TEST_F(ConditionKindsTest, DateTextsAreParsedStrictly) {
  // An offset west of UTC is added to reach UTC: 10:00 at -0130 is 11:30Z.
  EXPECT_EQ(DateRangeCondition::parseDate("2026-06-01T10:00:00-0130"), at("2026-06-01T11:30:00Z"));
  EXPECT_EQ(DateRangeCondition::parseDate("2024-02-29T00:00:00Z"), at("2024-02-29T00:00:00Z"));
  // A date needs the T separator, a real calendar day, an hour below 24 and an offset with minutes
  // or Z, with nothing after it. 29 February is accepted for 2024 above and refused for 2025,
  // which is not a leap year.
  for (const char* bad : {"2026-06-01 10:00:00+0000", "2026-13-01T00:00:00Z",
                          "2025-02-29T00:00:00Z", "2026-06-01T24:00:00Z", "2026-06-01T10:00:00",
                          "2026-06-01T10:00:00+02", "June 1, 2026", "", "2026-06-01T10:00:00ZZ"}) {
    EXPECT_EQ(DateRangeCondition::parseDate(bad), std::nullopt) << bad;
  }
}

// One unreadable end shuts the range at every instant, and unreadableText() names that end. This
// has to take precedence over the rule that an end before the start answers true. The instants
// tried lie before, at and after the dates used.
TEST_F(ConditionKindsTest, UnreadableDateRangeIsNeverOpen) {
  struct Case {
    const char* start;
    const char* end;
    const char* unreadable;
  };
  const Case cases[] = {
      {"soon", "2026-06-01T10:00:00Z", "soon"},
      {"2026-06-01T10:00:00Z", "later", "later"},
      // An end before the start would otherwise answer true.
      {"2026-06-02T00:00:00Z", "2026-06-01", "2026-06-01"},
      {"2026-01-01", "2026-01-01", "2026-01-01"},
  };
  for (const auto& c : cases) {
    const DateRangeCondition range(c.start, c.end);
    EXPECT_EQ(range.unreadableText(), c.unreadable);
    for (const char* now :
         {"2025-01-01T00:00:00Z", "2026-06-01T10:00:00Z", "2030-01-01T00:00:00Z"}) {
      clock.setNow(at(now));
      EXPECT_FALSE(range.evaluate(*context())) << c.start << " to " << c.end << " at " << now;
    }
  }
  EXPECT_EQ(DateRangeCondition("2026-06-01T10:00:00Z", "2026-06-02T10:00:00Z").unreadableText(),
            std::nullopt);
}

// The result depends on the zone of the machine, so only limits are checked: an offset of at most
// 18 hours either way and a clock reading from 0 to 2359. The value 9.3e18 is just past the
// largest signed 64-bit integer and 1e18 is within it. Converting a double beyond that range, a
// NaN or an infinity to such an integer is undefined in C++, so these dates need handling before
// any conversion.
TEST_F(ConditionKindsTest, DeviceTimeZoneAnswersForEveryDate) {
  // Far beyond what the C time functions take; the offset comes from the nearest date they do.
  const double unixTimes[] = {1e300,
                              -1e300,
                              9.3e18,
                              -9.3e18,
                              1e18,
                              0,
                              1.7e9,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
  const TimeZone device = TimeZone::current();
  for (const double unixTime : unixTimes) {
    const Date date = Date::fromUnixTime(unixTime);
    const int offset = device.secondsFromGmt(date);
    EXPECT_LE(std::abs(offset), 18 * 3600) << unixTime;
    const int hourMinute = device.hourMinute(date);
    EXPECT_GE(hourMinute, 0) << unixTime;
    EXPECT_LE(hourMinute, 2359) << unixTime;
  }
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
  // A reference lets the const evaluate() count and lets several conditions share one counter. The
  // counter must outlive them.
  int& count_;
};

TEST_F(ConditionKindsTest, CombinatorsStopAtTheDecidingMember) {
  int count = 0;
  const auto yes = std::make_shared<CountingCondition>(true, count);
  const auto no = std::make_shared<CountingCondition>(false, count);
  // An empty "and" has no member that fails, so it is true. An empty "or" has none that succeeds,
  // so it is false.
  EXPECT_TRUE(AndCondition({}).evaluate(*context()));
  EXPECT_FALSE(OrCondition({}).evaluate(*context()));
  EXPECT_FALSE(NeverCondition().evaluate(*context()));

  EXPECT_FALSE(AndCondition({yes, no, yes}).evaluate(*context()));
  // The second member decides, so the third is not evaluated and the count stays at 2. The counter
  // is shared by yes and no, hence the reset before the next combinator.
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

// Checked in means that an entry date is set and no exit date is. The two dates are not compared:
// an exit at 07:00, before the entry at 08:00, ends the state just as a later one does.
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
