// QLRuleSetCalendar: the instants at which a rule set's temporal filters may change their verdict.
// It caches the significant dates and times of day of every filter of every rule, and for a date
// range schedules one task per such instant inside it; each task calls the handler with its
// instant.
//
//   auto calendar = std::make_shared<QLRuleSetCalendar>([](Date moment) { ... });
//   calendar->setRuleSet(ruleSet);
//   auto tokens = calendar->populateSchedule(*schedule, *today);
//
// Times of day are placed on the local days of `calendar()` at second 0 (their seconds are not
// used). Thread-safe: a mutex guards the rule set and the cached instants; the handler runs on
// the schedule's fired-task queue, outside it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/schedule/QLCalendar.hpp"
#include "legacy/rules/schedule/QLPScheduleBuilder.hpp"

namespace zanthe {

class QLRuleSetCalendar final : public QLPScheduleBuilder {
 public:
  using Handler = std::function<void(Date)>;
  static constexpr const char* kDefaultName = "Rule set calendar";

  explicit QLRuleSetCalendar(Handler significantDateHandler,
                             QLCalendar calendar = QLCalendar::current());

  std::shared_ptr<const QLRuleSet> ruleSet() const;
  // Empties the cache and caches the new set's instants.
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet);
  void reset();
  void cacheSignificantDatesAndTimesOfDayFromRuleSet();

  std::vector<QLTaskToken> populateSchedule(QLTaskSchedule& schedule,
                                            const QLDateRange& range) override;
  // Every cached time of day on every day of the range, kept where the range holds it; ascending.
  std::vector<Date> significantTimesOfDayInRange(const QLDateRange& range) const;
  std::vector<QLTaskToken> addDates(const std::vector<Date>& dates, QLTaskSchedule& schedule);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const QLCalendar& calendar() const { return calendar_; }

 private:
  const Handler handler_;
  const QLCalendar calendar_;
  std::string name_ = kDefaultName;

  mutable std::mutex mutex_;  // guards everything below
  std::shared_ptr<const QLRuleSet> ruleSet_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> significantTimesOfDay_;  // (hour, minute)
  std::set<Date> significantDates_;
};

}  // namespace zanthe
