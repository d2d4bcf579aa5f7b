#include <gtest/gtest.h>

#include <cmath>

#include "legacy/rules/ranges/QLTimeOfDay.hpp"
#include "testing/ManualClock.hpp"

namespace zanthe {
namespace {

// 2020-01-01T00:00:00Z plus the given seconds.
Date at(double secondsOfDay) {
  return ManualClock::kDefaultStart.adding(secondsOfDay);
}

TEST(QLTimeOfDayClockTest, CurrentTimeOfDayIsTheClocksUtcTime) {
  ManualClock clock(at(8 * 3600 + 30 * 60 + 45.75));
  EXPECT_EQ(QLTimeOfDay::currentTimeOfDay(clock)->description(), "08:30:45");
  clock.advance(15 * 3600);  // into the next day
  EXPECT_EQ(QLTimeOfDay::currentTimeOfDay(clock)->description(), "23:30:45");
  clock.setNow(Date::fromUnixTime(-0.25));  // before 1970 the day still counts up from midnight
  EXPECT_EQ(QLTimeOfDay::currentTimeOfDay(clock)->description(), "23:59:59");
}

TEST(QLTimeOfDayClockTest, SecondsFromNowWrapAroundTheDay) {
  struct Case {
    double now;
    double seconds;
    const char* expected;
  } cases[] = {
      {23 * 3600, 7200, "01:00:00"}, {23 * 3600, -3600, "22:00:00"},  {10, -20, "23:59:50"},
      {23 * 3600, 0.9, "23:00:00"},  {0, 3 * 86400 + 61, "00:01:01"}, {0, std::nan(""), "00:00:00"},
      {0, INFINITY, "00:00:00"},
  };
  for (const auto& c : cases) {
    const ManualClock clock(at(c.now));
    EXPECT_EQ(QLTimeOfDay::timeOfDayWithSecondsFromNow(c.seconds, clock)->description(), c.expected)
        << c.now << " + " << c.seconds;
  }
}

TEST(QLTimeOfDayClockTest, StartOfCurrentDayIsMidnight) {
  EXPECT_TRUE(QLTimeOfDay::startOfCurrentDay()->isEqualToTimeOfDay(QLTimeOfDay(0, 0, 0)));
}

}  // namespace
}  // namespace zanthe
