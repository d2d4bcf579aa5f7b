/*
 * Collects from a rule set's filters the fixed dates and times of day that matter, and turns those
 * falling in a date range into tasks that call one handler. Setting a rule set clears the cached
 * instants and refills them from the new filters. Populating a schedule then reads only that
 * cache: it places the times of day on the range's days, merges them with the fixed dates and
 * schedules one task per distinct instant.
 */
#include "legacy/rules/schedule/QLRuleSetCalendar.hpp"

#include <algorithm>

#include "legacy/rules/schedule/QLDays.hpp"
#include "legacy/rules/schedule/QLPSignificantDateProvider.hpp"
#include "legacy/rules/schedule/QLPSignificantTimeOfDayProvider.hpp"

namespace zanthe {

QLRuleSetCalendar::QLRuleSetCalendar(Handler significantDateHandler, QLCalendar calendar)
    : handler_(std::move(significantDateHandler)), calendar_(calendar) {}

std::shared_ptr<const QLRuleSet> QLRuleSetCalendar::ruleSet() const {
  std::lock_guard lock(mutex_);
  return ruleSet_;
}

void QLRuleSetCalendar::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  {
    std::lock_guard lock(mutex_);
    ruleSet_ = std::move(ruleSet);
  }
  // Caching only adds to the sets, so the old set's instants must go first. Both calls take mutex_
  // themselves, and it is not recursive, so they stay outside the block above.
  reset();
  cacheSignificantDatesAndTimesOfDayFromRuleSet();
}

void QLRuleSetCalendar::reset() {
  std::lock_guard lock(mutex_);
  significantTimesOfDay_.clear();
  significantDates_.clear();
}

void QLRuleSetCalendar::cacheSignificantDatesAndTimesOfDayFromRuleSet() {
  std::lock_guard lock(mutex_);
  if (!ruleSet_) return;
  for (const auto& rule : ruleSet_->rules()) {
    if (!rule || !rule->filter()) continue;
    rule->filter()->enumerateFiltersUsingBlock([&](const QLFilter& filter, bool&) {
      if (const auto* dates = dynamic_cast<const QLPSignificantDateProvider*>(&filter)) {
        for (const Date d : dates->significantDates()) significantDates_.insert(d);
      }
      if (const auto* times = dynamic_cast<const QLPSignificantTimeOfDayProvider*>(&filter)) {
        for (const auto& t : times->significantTimesOfDay()) {
          // Seconds are dropped, so 09:00:00 and 09:00:30 both become (9, 0) and give one entry.
          if (t) significantTimesOfDay_.emplace(t->hour(), t->minute());
        }
      }
    });
  }
}

std::vector<Date> QLRuleSetCalendar::significantTimesOfDayInRange(const QLDateRange& range) const {
  std::set<std::pair<std::uint64_t, std::uint64_t>> times;
  {
    std::lock_guard lock(mutex_);
    times = significantTimesOfDay_;
  }
  std::vector<Date> moments;
  QLIterateDaysInRange(
      range,
      [&](Date dayStart) {
        const auto day = calendar_.dayComponents(dayStart);
        for (const auto& [hour, minute] : times) {
          const Date moment = calendar_.dateFromComponents(day, static_cast<std::int64_t>(hour),
                                                           static_cast<std::int64_t>(minute));
          // For a range from 18:00 to 18:00 the next day, 09:00 is kept only on the second day.
          if (range.containsDate(moment)) moments.push_back(moment);
        }
      },
      calendar_);
  std::sort(moments.begin(), moments.end());
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
  return moments;
}

std::vector<QLTaskToken> QLRuleSetCalendar::populateSchedule(QLTaskSchedule& schedule,
                                                             const QLDateRange& range) {
  std::vector<Date> moments;
  {
    std::lock_guard lock(mutex_);
    for (const Date d : significantDates_) {
      if (range.containsDate(d)) moments.push_back(d);
    }
  }
  // This call locks mutex_ itself, hence the closed block above. A fixed date of today 09:00 and a
  // time of day 09:00 yield the same instant, which the sort and unique below reduce to one task.
  for (const Date d : significantTimesOfDayInRange(range)) moments.push_back(d);
  std::sort(moments.begin(), moments.end());
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
  return addDates(moments, schedule);
}

std::vector<QLTaskToken> QLRuleSetCalendar::addDates(const std::vector<Date>& dates,
                                                     QLTaskSchedule& schedule) {
  std::vector<QLTaskToken> tokens;
  tokens.reserve(dates.size());
  for (const Date moment : dates) {
    // The task carries its own copy of the handler, so it can run after this calendar is gone.
    tokens.push_back(
        schedule.scheduleTask([handler = handler_, moment] { handler(moment); }, moment, name_));
  }
  return tokens;
}

}  // namespace zanthe
