/*
 * Checks ranges over numbers, degrees, times of day, dates and calendar days: how they are built
 * from two ends, what they contain, how long they last and how they compare. Degree and
 * time-of-day ranges may run past their wrap point, so an end smaller than the start is valid
 * there. One test feeds in values far beyond the calendar, or of the wrong kind, and expects
 * bounded results. The tests share no state.
 */
#include "legacy/rules/ranges/QLTemporalRanges.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "legacy/rules/objects/QLDeepComparison.hpp"
#include "legacy/rules/ranges/QLRangeSet.hpp"

namespace zanthe {
namespace {

TEST(QLRangeTest, CreatorsBuildWhatTheEndConstructorsBuild) {
  // Going forward from 350, there are 10 degrees up to 360 and 10 more to the end, so the interval
  // is 20 and not -340.
  const QLRangePtr degrees = QLDegreeRange::creator()(QLNumber::make(350), QLNumber::make(10));
  EXPECT_TRUE(degrees->isEqual(QLDegreeRange::withStartAndEnd(350.0, 10.0)));
  EXPECT_EQ(degrees->interval(), 20);

  const auto ten = QLTimeOfDay::timeOfDayWithHours(10), eight = QLTimeOfDay::timeOfDayWithHours(8);
  for (const auto& [start, end] : {std::pair(eight, ten), std::pair(ten, eight)}) {
    const QLRangePtr built = QLTimeOfDayRange::creator()(start, end);
    EXPECT_TRUE(built->isEqual(*QLTimeOfDayRange::timeOfDayRangeWithStartTime(start, end)));
  }
  // An end before the start means the next day: from 10:00 to 08:00 is 24 - 2 = 22 hours.
  const QLRangePtr backwards = QLTimeOfDayRange::creator()(ten, eight);
  EXPECT_EQ(backwards->interval(), 22 * 3600);

  const Date a{100}, b{160};
  EXPECT_TRUE(QLDateRange::creator()(QLDate::make(a), QLDate::make(b))
                  ->isEqual(*QLDateRange::dateRangeWithStartDate(a, b)));
  // The interval is the difference of the two days, 3, although both end days belong to the range.
  const QLRangePtr days = QLCalendarDateRange::creator()(
      std::make_shared<QLCalendarDate>(30, 12, 2026), std::make_shared<QLCalendarDate>(2, 1, 2027));
  EXPECT_EQ(days->interval(), 3);
  EXPECT_EQ(QLRange::creator()(QLNumber::make(2), QLNumber::make(5))->interval(), 3);
  // Values of the wrong kind build nothing.
  EXPECT_EQ(QLDateRange::creator()(QLNumber::make(1), QLNumber::make(2)), nullptr);
}

TEST(QLRangeTest, Containment) {
  const auto north = std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(350, 10));
  struct Case {
    const char* name;
    const QLRange& range;
    double value;
    bool inside;
  };
  // The second argument is a length, not an end: 1 and 2 cover 1 to 3, both ends included.
  const QLRange plain(QLNumber::make(1), 2);
  // A negative length is not read as a range running down from its start: 0 lies between -1 and 1
  // and is still outside.
  const QLRange negative(QLNumber::make(1), -2);
  // A length of 360 holds the whole circle, while a length of 0 does not hold even its own start.
  const QLDegreeRange full(0, 360), empty(90, 0);
  const Case cases[] = {
      {"plain start", plain, 1, true},
      {"plain end", plain, 3, true},
      {"plain beyond", plain, 3.5, false},
      {"negative interval", negative, 0, false},
      {"wrapping, before 360", *north, 355, true},
      {"wrapping, after 0", *north, 5, true},
      {"wrapping, outside", *north, 20, false},
      {"full turn", full, 200, true},
      {"empty", empty, 90, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.range.containsValue(QLNumber(c.value)), c.inside) << c.name;
  EXPECT_TRUE(north->wraps());
  // The end is brought back into the circle: 350 + 20 is reported as 10, not 370.
  EXPECT_EQ(std::dynamic_pointer_cast<QLNumber>(north->end())->value(), 10);
}

TEST(QLRangeTest, TemporalRanges) {
  const Date midnight = Date::fromUnixTime(1798761600);  // 2027-01-01T00:00:00Z
  const auto night = QLTimeOfDayRange::timeOfDayRangeWithStartTime(
      QLTimeOfDay::timeOfDayWithHours(22), QLTimeOfDay::timeOfDayWithHours(2));
  EXPECT_TRUE(night->containsDate(midnight.adding(3600)));
  EXPECT_TRUE(night->containsDate(midnight.adding(-1800)));
  EXPECT_FALSE(night->containsDate(midnight.adding(12 * 3600)));
  EXPECT_EQ(night->duration(), 4 * 3600);

  const QLCalendarDate newYear(midnight);
  EXPECT_EQ(newYear.year(), 2027);
  EXPECT_EQ(newYear.month(), 1);
  EXPECT_EQ(newYear.day(), 1);
  EXPECT_EQ(newYear.date(), midnight);
  EXPECT_EQ(newYear.dateByDayOffset(-1).description(), "2026-12-31");
  EXPECT_EQ(QLCalendarDate(28, 2, 2028).dateByDayOffset(1).description(), "2028-02-29");
  const QLCalendarDateRange week(newYear, newYear.dateByDayOffset(6));
  // The last day counts in full, up to its final second, so an offset of 6 days gives a duration
  // of 7.
  EXPECT_TRUE(week.containsDate(midnight.adding(6 * 86400 + 86399)));
  EXPECT_FALSE(week.containsDate(midnight.adding(7 * 86400)));
  EXPECT_EQ(week.duration(), 7 * 86400);

  const auto hour = QLDateRange::dateRangeWithStartDate(midnight, 3600.0);
  // A date range includes its end instant.
  EXPECT_TRUE(hour->containsDate(midnight.adding(3600)));
  EXPECT_FALSE(hour->containsDate(midnight.adding(3601)));
}

TEST(QLRangeTest, OutOfRangeValuesStayWithinTheCalendar) {
  // Values read from outside: far beyond any calendar, not a number, out of the day.
  EXPECT_GT(QLCalendarDate(Date{1e300}).year(), 1000000000);
  EXPECT_LT(QLCalendarDate(Date{-1e300}).year(), -1000000000);
  EXPECT_EQ(QLCalendarDate::fromDays(std::nan("")).dayNumber(), 0);
  const QLCalendarDate wild = QLCalendarDate(1LL << 62, 99, -(1LL << 62)).dateByDayOffset(0);
  EXPECT_GE(wild.month(), 1);
  EXPECT_LE(wild.month(), 12);
  // The upper bound is 86400, the end of the day, not 86399.
  EXPECT_EQ(QLTimeOfDay::timeOfDayWithSecondsOfDay(1e30)->secondsPastEpoch(), 86400);
  EXPECT_EQ(QLTimeOfDay::timeOfDayWithSecondsOfDay(-5)->secondsPastEpoch(), 0);
  const QLRangeSet odd(std::make_shared<QLRange>(QLString::make("not a value"), 3));
  // The union changes the set it is called on, hence the copy of the const one.
  QLRangeSet result = odd.copy();
  result.unionRanges(QLRangeSet());
  EXPECT_EQ(result.count(), 0u);
}

TEST(QLRangeTest, DeepEquality) {
  const auto a =
      QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(9), 3600.0);
  const auto b =
      QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(9), 3600.0);
  const auto c =
      QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(10), 3600.0);
  EXPECT_TRUE(QLDeepComparison(a.get(), b.get()));
  EXPECT_FALSE(QLDeepComparison(a.get(), c.get()));
  // Start and length equal those of a in seconds, so the class is the one difference left.
  const auto degrees = std::make_shared<QLDegreeRange>(9 * 3600.0, 3600.0);
  EXPECT_FALSE(QLDeepComparison(degrees.get(), a.get()));  // another class
  EXPECT_TRUE(QLRange(QLNumber::make(1), 2).isEqual(QLRange(QLNumber::make(1), 2)));
  EXPECT_EQ(QLRange(QLNumber::make(1), 2).compare(QLRange(QLNumber::make(1), 3)), -1);
}

}  // namespace
}  // namespace zanthe
