/*
 * Turns a date range into its two instants and walks the local days it touches, leaving the day
 * arithmetic to the given calendar.
 */
#include "legacy/rules/schedule/QLDays.hpp"

#include <cmath>

namespace zanthe {

namespace {
constexpr int kMaxVisitedDays = 100'000;
}

std::optional<QLDateRangeBounds> QLBoundsOfDateRange(const QLDateRange& range) {
  const auto* start = dynamic_cast<const QLDate*>(range.start().get());
  if (start == nullptr) return std::nullopt;
  return QLDateRangeBounds{start->value(), start->value().adding(range.interval())};
}

void QLIterateDaysInRange(const QLDateRange& range, const std::function<void(Date)>& block,
                          const QLCalendar& calendar) {
  if (range.isEmpty()) return;
  const auto bounds = QLBoundsOfDateRange(range);
  if (!bounds || !std::isfinite(bounds->start.secondsSinceReferenceDate)) return;
  Date day = calendar.startOfDay(bounds->start);
  for (int visited = 0; visited < kMaxVisitedDays; ++visited) {
    block(day);
    const Date next = calendar.addingDays(day, 1);
    // A range from Monday 10:00 to Wednesday 00:00 visits Monday and Tuesday. Beyond its limits
    // the calendar returns the date unchanged, so day < next fails and the walk ends.
    if (!(day < next) || !(next < bounds->end)) return;
    day = next;
  }
}

Date QLStartOfDayOnDate(Date date, const QLCalendar& calendar) {
  return QLStartOfDayOnDateWithDayOffset(date, 0, calendar);
}

Date QLStartOfDayOnDateWithDayOffset(Date date, std::int64_t offset, const QLCalendar& calendar) {
  return offset == 0 ? calendar.startOfDay(date) : calendar.addingDays(date, offset);
}

}  // namespace zanthe
