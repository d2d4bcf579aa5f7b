#include <gtest/gtest.h>

#include <cmath>

#include "legacy/rules/ranges/QLTemporalRanges.hpp"
#include "legacy/rules/ranges/QLTimeOfDay.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ScopedTimeZone.hpp"

namespace zanthe {
namespace {

// 2020-01-01T00:00:00Z plus the given seconds.
Date at(double secondsOfDay) {
  return ManualClock::kDefaultStart.adding(secondsOfDay);
}

TEST(QLTimeOfDayClockTest, CurrentTimeOfDayIsTheClocksUtcTime) {
  const ScopedTimeZone zone("UTC");
  ManualClock clock(at(8 * 3600 + 30 * 60 + 45.75));
  EXPECT_EQ(QLTimeOfDay::currentTimeOfDay(clock)->description(), "08:30:45");
  clock.advance(15 * 3600);  // into the next day
  EXPECT_EQ(QLTimeOfDay::currentTimeOfDay(clock)->description(), "23:30:45");
  clock.setNow(Date::fromUnixTime(-0.25));  // before 1970 the day still counts up from midnight
  EXPECT_EQ(QLTimeOfDay::currentTimeOfDay(clock)->description(), "23:59:59");
}

TEST(QLTimeOfDayClockTest, SecondsFromNowWrapAroundTheDay) {
  const ScopedTimeZone zone("UTC");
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

// A date's time of day, and so whether a daily window holds it, is the device's wall clock.
TEST(QLTimeOfDayClockTest, TimeOfDayOfADateIsTheDevicesWallClock) {
  struct Case {
    const char* zone;
    const char* date;
    const char* timeOfDay;
    bool inWindow;  // 01:30 to 02:30, or 08:00 to 19:00 in Kolkata
  };
  const Case cases[] = {
      {"Europe/Berlin", "2026-03-29T00:31:00Z", "01:31:00", true},   // CET
      {"Europe/Berlin", "2026-03-29T01:31:00Z", "03:31:00", false},  // CEST
      {"Europe/Berlin", "2026-10-25T00:15:00Z", "02:15:00", true},   // CEST, before going back
      {"Europe/Berlin", "2026-10-25T01:15:00Z", "02:15:00", true},   // CET, the hour again
      {"Europe/Berlin", "2026-10-25T01:45:00Z", "02:45:00", false},
      {"Asia/Kolkata", "2026-06-01T02:31:00Z", "08:01:00", true},
      {"Asia/Kolkata", "2026-06-01T13:31:00Z", "19:01:00", false},
      {"America/New_York", "2040-07-01T05:45:00Z", "01:45:00", true},  // EDT past 2037
      {"America/Havana", "2026-11-01T04:30:00Z", "00:30:00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.date);
    const ScopedTimeZone zone(c.zone);
    const Date date = Date::fromUtcText(c.date).value();
    EXPECT_EQ(QLTimeOfDay::timeOfDayOfDate(date)->description(), c.timeOfDay);
    const bool kolkata = std::string(c.zone) == "Asia/Kolkata";
    const auto window = QLTimeOfDayRange::timeOfDayRangeWithStartTime(
        QLTimeOfDay::timeOfDayWithHours(kolkata ? 8 : 1, kolkata ? 0 : 30),
        QLTimeOfDay::timeOfDayWithHours(kolkata ? 19 : 2, kolkata ? 0 : 30));
    EXPECT_EQ(window->containsDate(date), c.inWindow);
  }
}

TEST(QLTimeOfDayClockTest, StartOfCurrentDayIsMidnight) {
  EXPECT_TRUE(QLTimeOfDay::startOfCurrentDay()->isEqualToTimeOfDay(QLTimeOfDay(0, 0, 0)));
}

}  // namespace
}  // namespace zanthe
