// Day arithmetic on dates: the start of a local day, whole-day offsets, and the days a date
// range touches. All take the calendar to use; without one they use the process's time zone.
//
//   Date midnight = QLStartOfDayOnDate(now);
//   QLIterateDaysInRange(range, [](Date dayStart) { ... });
#pragma once

#include <cstdint>
#include <functional>

#include "legacy/rules/ranges/QLTemporalRanges.hpp"
#include "legacy/rules/schedule/QLCalendar.hpp"
#include "platform/Date.hpp"

namespace zanthe {

// The first and the last instant of a date range (start + interval). Nothing for a range whose
// start is not a date.
struct QLDateRangeBounds {
  Date start;
  Date end;
};
std::optional<QLDateRangeBounds> QLBoundsOfDateRange(const QLDateRange& range);

// Calls `block` with the start of every day from the one holding the range's start up to, not
// including, a day that begins exactly at its end. An empty range visits nothing; a range with a
// non-finite end visits at most 100 000 days.
void QLIterateDaysInRange(const QLDateRange& range, const std::function<void(Date)>& block,
                          const QLCalendar& calendar = QLCalendar::current());

Date QLStartOfDayOnDate(Date date, const QLCalendar& calendar = QLCalendar::current());
// Midnight `offset` calendar days from the day holding `date`: a day of 23 or 25 hours across a
// daylight-saving change still lands on midnight.
Date QLStartOfDayOnDateWithDayOffset(Date date, std::int64_t offset,
                                     const QLCalendar& calendar = QLCalendar::current());

}  // namespace zanthe
