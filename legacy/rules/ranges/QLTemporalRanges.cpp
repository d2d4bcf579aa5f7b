/*
 * Gives each kind of time range its own way to build from two values, to test a date and to
 * describe itself. A date is first turned into the kind of value the range holds, then passed to
 * the inherited `containsValue`. The creators check the concrete class of both values and give
 * nullptr on a mismatch; set combinations reach them through `rangeCreator`.
 */
#include "legacy/rules/ranges/QLTemporalRanges.hpp"

#include <fmt/format.h>

#include <cmath>

namespace zanthe {

std::shared_ptr<QLTimeOfDayRange> QLTimeOfDayRange::timeOfDayRangeWithStartTime(
    const std::shared_ptr<QLTimeOfDay>& start, const std::shared_ptr<QLTimeOfDay>& end) {
  double interval = end->secondsPastEpoch() - start->secondsPastEpoch();
  // From 22:00 to 02:00 gives 7200 - 79200 = -72000, plus 86400 makes 14400 seconds, or four
  // hours.
  if (interval < 0) interval += QLTimeOfDay::kSecondsPerDay;
  return std::make_shared<QLTimeOfDayRange>(start, interval);
}

bool QLTimeOfDayRange::containsDate(Date date) const {
  return containsValue(*QLTimeOfDay::timeOfDayOfDate(date));
}

QLObjectPtr QLTimeOfDayRange::valueAt(double position) const {
  // Without this override, `end()` and set combinations would produce plain numbers, which the
  // creator below rejects.
  return QLTimeOfDay::timeOfDayWithSecondsOfDay(position);
}

std::string QLTimeOfDayRange::description() const {
  const auto* start = dynamic_cast<const QLTimeOfDay*>(this->start().get());
  return fmt::format("QLTimeOfDayRange({} for {} s)", start ? start->description() : "?",
                     interval());
}

QLRangeCreator QLTimeOfDayRange::creator() {
  return [](const QLObjectPtr& start, const QLObjectPtr& end) -> QLRangePtr {
    auto s = std::dynamic_pointer_cast<QLTimeOfDay>(start);
    auto e = std::dynamic_pointer_cast<QLTimeOfDay>(end);
    if (!s || !e) return nullptr;
    return timeOfDayRangeWithStartTime(s, e);
  };
}

QLRangePtr QLTimeOfDayRange::maxRange() {
  // Uses a duration because equal start and end times would give an interval of 0.
  return timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(0),
                                     QLTimeOfDay::kSecondsPerDay);
}

QLRangePtr QLTimeOfDayRange::minRange() {
  return timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(0), 0.0);
}

bool QLDateRange::containsDate(Date date) const {
  // An interval of 0 is not empty for this class: it holds exactly its start.
  return containsValue(QLDate(date));
}

std::string QLDateRange::description() const {
  const auto* start = dynamic_cast<const QLDate*>(this->start().get());
  return fmt::format("QLDateRange({} for {} s)", start ? start->value().utcText() : "?",
                     interval());
}

QLRangeCreator QLDateRange::creator() {
  return [](const QLObjectPtr& start, const QLObjectPtr& end) -> QLRangePtr {
    const auto* s = dynamic_cast<const QLDate*>(start.get());
    const auto* e = dynamic_cast<const QLDate*>(end.get());
    if (s == nullptr || e == nullptr) return nullptr;
    // An end before the start gives a negative interval, hence an empty range and not nullptr.
    return dateRangeWithStartDate(s->value(), e->value());
  };
}

std::string QLCalendarDateRange::description() const {
  const auto* start = dynamic_cast<const QLCalendarDate*>(this->start().get());
  return fmt::format("QLCalendarDateRange({} for {} days)", start ? start->description() : "?",
                     interval());
}

QLRangeCreator QLCalendarDateRange::creator() {
  return [](const QLObjectPtr& start, const QLObjectPtr& end) -> QLRangePtr {
    const auto* s = dynamic_cast<const QLCalendarDate*>(start.get());
    const auto* e = dynamic_cast<const QLCalendarDate*>(end.get());
    if (s == nullptr || e == nullptr) return nullptr;
    // From the 3rd to the 5th the interval is 2 but three days are covered. The range stores its
    // own copy of the start date.
    return std::make_shared<QLCalendarDateRange>(*s, *e);
  };
}

}  // namespace zanthe
