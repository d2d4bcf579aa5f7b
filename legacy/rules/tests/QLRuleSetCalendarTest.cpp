/*
 * Checks how times of day and date ranges in rules turn into concrete instants, and how those
 * instants are planned and reached. It starts with calendar days and time zones, goes on to the
 * moments a rule set yields, and ends with the provider and the daily scheduler that plan one day
 * after another. The scheduling tests run on a manual clock: advancing the timer service moves
 * time and fires due tasks, so days pass without waiting. Expected instants are written in UTC
 * even where the calendar under test is in another zone.
 */
#include "legacy/rules/schedule/QLRuleSetCalendar.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/schedule/QLDateCriterionProvider.hpp"
#include "legacy/rules/schedule/QLDays.hpp"
#include "legacy/rules/schedule/QLPeriodicScheduler.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/ScopedTimeZone.hpp"
#include "zones/conditions/TimeZone.hpp"

namespace zanthe {
namespace {

// Text that cannot be read makes value() throw, so a typing slip in a test table ends that test
// instead of yielding a wrong date.
Date utc(const char* text) {
  return Date::fromUtcText(text).value();
}

// An unknown zone records a failure and then falls back to UTC, so the caller still gets a usable
// calendar and the failure message names the zone.
QLCalendar zone(const char* name) {
  auto calendar = QLCalendar::withTimeZone(name);
  EXPECT_TRUE(calendar.has_value()) << name;
  return calendar.value_or(QLCalendar::utc());
}

std::shared_ptr<QLDateRange> range(const char* start, const char* end) {
  return QLDateRange::dateRangeWithStartDate(utc(start), utc(end));
}

// Collects the days in the order they are visited, so the comparisons check order and repetition
// as well as content.
std::vector<Date> days(const QLDateRange& r, const QLCalendar& calendar) {
  std::vector<Date> visited;
  QLIterateDaysInRange(
      r, [&](Date d) { visited.push_back(d); }, calendar);
  return visited;
}

TEST(QLDaysTest, StartOfDayWithOffsetsInCalendarDays) {
  struct Case {
    const char* zone;
    const char* date;
    std::int64_t offset;
    const char* expected;
  };
  // Offsets count calendar days, not blocks of 24 hours. From 2024-04-01 in Paris, offset -1 means
  // 31 March, which began at 23:00 UTC on the 30th. Taking 86400 seconds off the start of 1 April
  // (22:00 UTC on the 31st) would land an hour too early, still on 30 March local time.
  const Case cases[] = {
      {"UTC", "2024-03-31T08:30:45Z", 0, "2024-03-31T00:00:00Z"},
      {"UTC", "2024-03-31T08:30:45Z", -1, "2024-03-30T00:00:00Z"},
      {"UTC", "2024-03-01T00:00:00Z", -1, "2024-02-29T00:00:00Z"},
      // Paris moves to summer time on 2024-03-31: that day has 23 hours.
      {"Europe/Paris", "2024-04-01T10:00:00Z", -1, "2024-03-30T23:00:00Z"},
      {"Europe/Paris", "2024-04-01T10:00:00Z", 0, "2024-03-31T22:00:00Z"},
      {"Europe/Paris", "2024-03-30T12:00:00Z", 1, "2024-03-30T23:00:00Z"},
      {"Europe/Paris", "2024-03-30T12:00:00Z", 2, "2024-03-31T22:00:00Z"},
      // And back on 2024-10-27: that day has 25 hours.
      {"Europe/Paris", "2024-10-28T05:00:00Z", -1, "2024-10-26T22:00:00Z"},
      // A local time that falls on the previous UTC day.
      {"America/New_York", "2024-07-02T02:00:00Z", 0, "2024-07-01T04:00:00Z"},
      // Midnight skipped by the change (Santiago, 2024-09-08): the day starts at 01:00 local.
      {"America/Santiago", "2024-09-08T12:00:00Z", 0, "2024-09-08T04:00:00Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QLStartOfDayOnDateWithDayOffset(utc(c.date), c.offset, zone(c.zone)).utcText(),
              utc(c.expected).utcText())
        << c.zone << " " << c.date << " " << c.offset;
  }
}

TEST(QLDaysTest, DaysOfARange) {
  const auto utcCalendar = QLCalendar::utc();
  // Four hours that cross midnight touch two days, and each is reported by its start, even though
  // the first start lies before the range begins.
  EXPECT_EQ(days(*range("2024-05-01T22:00:00Z", "2024-05-02T02:00:00Z"), utcCalendar),
            (std::vector<Date>{utc("2024-05-01T00:00:00Z"), utc("2024-05-02T00:00:00Z")}));
  // A range that ends exactly at midnight does not include the day starting there, so 3 May is
  // missing.
  EXPECT_EQ(days(*range("2024-05-01T10:00:00Z", "2024-05-03T00:00:00Z"), utcCalendar),
            (std::vector<Date>{utc("2024-05-01T00:00:00Z"), utc("2024-05-02T00:00:00Z")}));
  // A range of zero length still lies within a day and yields that one, while the negative length
  // in the next check yields none.
  EXPECT_EQ(days(*range("2024-05-01T10:00:00Z", "2024-05-01T10:00:00Z"), utcCalendar),
            std::vector<Date>{utc("2024-05-01T00:00:00Z")});
  EXPECT_TRUE(
      days(*QLDateRange::dateRangeWithStartDate(utc("2024-05-01T10:00:00Z"), -5.0), utcCalendar)
          .empty());
  // Across the 23-hour day in Paris: local midnights each time.
  EXPECT_EQ(days(*range("2024-03-30T12:00:00Z", "2024-04-01T12:00:00Z"), zone("Europe/Paris")),
            (std::vector<Date>{utc("2024-03-29T23:00:00Z"), utc("2024-03-30T23:00:00Z"),
                               utc("2024-03-31T22:00:00Z")}));
}

// The device's calendar reads the zone as the newer layer does: TZ first, in any of its forms, and
// the zone file's closing rule past the last change the file lists.
TEST(QLCalendarTest, CurrentCalendarIsTheDevicesZoneAsTheNewerLayerReadsIt) {
  // The tz text is what the environment is set to, and name is what the calendar must report for
  // it. They differ for the form with a leading colon, which is dropped from the name.
  struct Case {
    const char* tz;
    const char* name;
    const char* date;
    const char* startOfDay;
  };
  const Case cases[] = {
      {"Asia/Kolkata", "Asia/Kolkata", "2026-06-01T12:00:00Z", "2026-05-31T18:30:00Z"},
      {":Europe/Berlin", "Europe/Berlin", "2026-10-25T12:00:00Z", "2026-10-24T22:00:00Z"},
      {"America/New_York", "America/New_York", "2026-07-01T12:00:00Z", "2026-07-01T04:00:00Z"},
      {"America/New_York", "America/New_York", "2040-07-01T12:00:00Z", "2040-07-01T04:00:00Z"},
      {"America/New_York", "America/New_York", "2040-12-01T12:00:00Z", "2040-12-01T05:00:00Z"},
      {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0", "2041-06-01T12:00:00Z",
       "2041-06-01T04:00:00Z"},
      // Midnight repeated (the first counts) and skipped (the change counts).
      {"America/Havana", "America/Havana", "2026-11-01T12:00:00Z", "2026-11-01T04:00:00Z"},
      {"America/Havana", "America/Havana", "2026-03-08T12:00:00Z", "2026-03-08T05:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.date);
    // The zone must be in place before the calendar is asked for, because the current calendar is
    // taken from it.
    ScopedTimeZone tz(c.tz);
    const auto calendar = QLCalendar::current();
    EXPECT_EQ(calendar.timeZoneName(), c.name);
    const Date midnight = calendar.startOfDay(utc(c.date));
    EXPECT_EQ(midnight.utcText(), utc(c.startOfDay).utcText());
    // Every whole hour of that day placed by the calendar reads back as that hour, or as the hour
    // after a gap, in the newer layer's zone.
    const auto day = calendar.dayComponents(utc(c.date));
    // hourMinute gives the clock as hour times 100 plus minutes, so 13:00 reads 1300. The second
    // accepted value is needed for Havana on 2026-03-08: midnight does not exist there, and asking
    // for hour 0 gives 01:00, which reads 100.
    for (int hour = 0; hour < 24; ++hour) {
      const int shown = TimeZone::current().hourMinute(calendar.dateFromComponents(day, hour, 0));
      EXPECT_TRUE(shown == hour * 100 || shown == (hour + 1) * 100) << hour << " shows " << shown;
    }
  }
}

// Gives four times of day (08:30, 09:00, 22:00 and 02:00) and two dates. The 45 seconds of the
// first time are there to show that moments fall on the full minute, and the range from 22:00 to
// 02:00 crosses midnight.
std::shared_ptr<QLRuleSet> timedRuleSet() {
  auto times = std::make_shared<QLTimeOfDayRangeFilter>(QLRangeSet(std::vector<QLRangePtr>{
      QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(8, 30, 45),
                                                    QLTimeOfDay::timeOfDayWithHours(9)),
      QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(22),
                                                    QLTimeOfDay::timeOfDayWithHours(2)),
  }));
  auto dates = std::make_shared<QLDateRangeFilter>(
      QLRangeSet(QLRangePtr(range("2024-05-01T12:15:00Z", "2024-05-03T00:00:00Z"))));
  // Wrapping the date filter in a composite means its two dates are found only if nested filters
  // are searched too.
  auto nested = std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{QLFilterPtr(dates)});
  return QLRuleSet::ruleSetWithRules(QLRuleSet::Rules{
      QLRule::ruleWithFilter(times, QLArray::Items{}),
      QLRule::ruleWithFilter(nested, QLArray::Items{}),
      QLRule::ruleWithFilter(times, QLArray::Items{}),  // the same instants, kept once
  });
}

// The range starts a minute after the first day's 08:30 and ends exactly on the second day's, so
// the former is left out and the latter included: the end counts. The date 12:15 on 1 May also
// lies in the range but is absent, as this method deals with times of day alone.
TEST(QLRuleSetCalendarTest, TimesOfDayFallOnSecondZeroOfEachDayInTheRange) {
  QLRuleSetCalendar calendar([](Date) {}, QLCalendar::utc());
  calendar.setRuleSet(timedRuleSet());
  EXPECT_EQ(
      calendar.significantTimesOfDayInRange(*range("2024-05-01T08:31:00Z", "2024-05-02T08:30:00Z")),
      (std::vector<Date>{utc("2024-05-01T09:00:00Z"), utc("2024-05-01T22:00:00Z"),
                         utc("2024-05-02T02:00:00Z"), utc("2024-05-02T08:30:00Z")}));
}

// The range opens at 13:00 local time, so that day's 08:30 and 09:00 are already past, and it
// closes at 14:00 local time the next day, before 22:00. The same clock time shifts in UTC across
// the change: 22:00 is 21:00 UTC before it, while 09:00 is 07:00 UTC after it.
TEST(QLRuleSetCalendarTest, TimesOfDayFollowLocalClockAcrossDaylightSavingChange) {
  QLRuleSetCalendar calendar([](Date) {}, zone("Europe/Paris"));
  calendar.setRuleSet(timedRuleSet());
  const auto moments =
      calendar.significantTimesOfDayInRange(*range("2024-03-30T12:00:00Z", "2024-03-31T12:00:00Z"));
  EXPECT_EQ(moments, (std::vector<Date>{utc("2024-03-30T21:00:00Z"),  // 22:00 CET
                                        utc("2024-03-31T01:00:00Z"),  // 02:00 skipped: the change
                                        utc("2024-03-31T06:30:00Z"),  // 08:30 CEST
                                        utc("2024-03-31T07:00:00Z")}));  // 09:00 CEST
}

TEST(QLRuleSetCalendarTest, PopulatedTasksCallTheHandlerAtEachMoment) {
  ManualClock clock(utc("2024-05-01T00:00:00Z"));
  ManualTimerService timers(clock);
  auto now = std::make_shared<ImmediateExecutor>();
  // The same immediate executor serves both roles, so handlers run during advance and their
  // effects can be checked right after it.
  auto schedule = QLTaskSchedule::create(now, now, timers, clock);
  schedule->setEnabled(true);
  std::vector<std::string> reached;
  QLRuleSetCalendar calendar(
      [&](Date moment) {
        // During advance the manual clock stands at the due time of the task being run, not at the
        // end of the step, so the handler can compare the two.
        EXPECT_EQ(clock.now(), moment);
        reached.push_back(moment.utcText());
      },
      QLCalendar::utc());
  calendar.setRuleSet(timedRuleSet());
  const auto tokens =
      calendar.populateSchedule(*schedule, *range("2024-05-01T00:00:00Z", "2024-05-01T23:59:59Z"));
  // Four times of day plus 12:15 make five. The time filter is used by two rules, so without
  // merging equal instants there would be nine. The other date, 3 May, lies outside the range.
  EXPECT_EQ(tokens.size(), 5u);
  timers.advance(86400);
  EXPECT_EQ(reached,
            (std::vector<std::string>{
                utc("2024-05-01T02:00:00Z").utcText(), utc("2024-05-01T08:30:00Z").utcText(),
                utc("2024-05-01T09:00:00Z").utcText(), utc("2024-05-01T12:15:00Z").utcText(),
                utc("2024-05-01T22:00:00Z").utcText()}));

  // After a reset the calendar has no rule set left to read, so the following day, which would
  // otherwise have four times of day, gives no tasks.
  calendar.reset();
  EXPECT_TRUE(
      calendar.populateSchedule(*schedule, *range("2024-05-02T00:00:00Z", "2024-05-02T23:59:59Z"))
          .empty());
}

TEST(QLDateCriterionProviderTest, DateFollowsEveryMomentAcrossConsecutiveDays) {
  ManualClock clock(utc("2024-05-01T10:00:00Z"));
  ManualTimerService timers(clock);
  auto now = std::make_shared<ImmediateExecutor>();
  auto schedule = QLTaskSchedule::create(now, now, timers, clock);
  schedule->setEnabled(true);
  auto provider = QLDateCriterionProvider::create(schedule, QLCalendar::utc());
  std::vector<Date> seen;
  // The observer is attached before the rule set is given, so that the moments reached on the
  // first planning are recorded as well.
  auto token = provider->date().addObserver(false, [&](const auto&, const auto& value) {
    if (value) seen.push_back(*value);
  });

  provider->setRuleSet(timedRuleSet());
  // Advancing by zero leaves the clock at 10:00 and runs what is already due.
  timers.advance(0);
  // Today's moments already past are reached at once, in order.
  EXPECT_EQ(seen, (std::vector<Date>{utc("2024-05-01T02:00:00Z"), utc("2024-05-01T08:30:00Z"),
                                     utc("2024-05-01T09:00:00Z")}));
  seen.clear();
  // Two days bring the clock to 10:00 on 3 May. That covers two moments left on the first day,
  // four on the second and four on the third, where midnight comes from the end of the date range.
  // Two midnights are crossed without any call from the test, so the provider plans the following
  // days itself.
  timers.advance(2 * 86400);
  EXPECT_EQ(seen, (std::vector<Date>{utc("2024-05-01T12:15:00Z"), utc("2024-05-01T22:00:00Z"),
                                     utc("2024-05-02T02:00:00Z"), utc("2024-05-02T08:30:00Z"),
                                     utc("2024-05-02T09:00:00Z"), utc("2024-05-02T22:00:00Z"),
                                     utc("2024-05-03T00:00:00Z"), utc("2024-05-03T02:00:00Z"),
                                     utc("2024-05-03T08:30:00Z"), utc("2024-05-03T09:00:00Z")}));
  // The provider keeps the last moment reached, not the current time, which is already an hour
  // later.
  EXPECT_EQ(provider->date().get(), utc("2024-05-03T09:00:00Z"));

  // Without a rule set nothing is planned any more.
  provider->setRuleSet(nullptr);
  EXPECT_EQ(schedule->count(), 0u);
}

TEST(QLPeriodicSchedulerTest, DailyPeriodsAreLocalDaysAndStopWhenDisabledOrGone) {
  ManualClock clock(utc("2024-03-30T12:00:00Z"));
  ManualTimerService timers(clock);
  auto now = std::make_shared<ImmediateExecutor>();
  auto schedule = QLTaskSchedule::create(now, now, timers, clock);
  schedule->setEnabled(true);

  // Notes the start of each period it is asked to fill and adds no tasks, so whatever the schedule
  // holds afterwards was put there by the scheduler itself.
  struct CountingBuilder final : QLPScheduleBuilder {
    std::vector<QLTaskToken> populateSchedule(QLTaskSchedule&, const QLDateRange& r) override {
      periods.push_back(QLBoundsOfDateRange(r)->start);
      return {};
    }
    std::vector<Date> periods;
  };
  auto builder = std::make_shared<CountingBuilder>();
  auto daily =
      QLPeriodicScheduler::dailySchedulerWithSchedule(schedule, builder, zone("Europe/Paris"));
  daily->setEnabled(true);
  // Enabling opens the current period at once. At 12:00 UTC that is the local day of 30 March,
  // which ends at 23:00 UTC.
  ASSERT_TRUE(daily->currentPeriod());
  EXPECT_EQ(daily->currentPeriod()->end, utc("2024-03-30T23:00:00Z"));
  timers.advance(2 * 86400);
  EXPECT_EQ(builder->periods,
            (std::vector<Date>{utc("2024-03-29T23:00:00Z"), utc("2024-03-30T23:00:00Z"),
                               utc("2024-03-31T22:00:00Z")}));
  // The one remaining task is the one that opens the next period.
  EXPECT_EQ(schedule->count(), 1u);

  // Disabling must take that pending task back out of the schedule.
  daily->setEnabled(false);
  EXPECT_EQ(schedule->count(), 0u);
  daily->setEnabled(true);
  daily.reset();  // its next-period task stays but does nothing
  timers.advance(2 * 86400);
  // Three periods from the first run plus one from enabling again make four. The two days that
  // pass after the scheduler is gone add none.
  EXPECT_EQ(builder->periods.size(), 4u);
}

}  // namespace
}  // namespace zanthe
