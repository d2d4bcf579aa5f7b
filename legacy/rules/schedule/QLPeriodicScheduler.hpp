// QLPeriodicScheduler: cuts time into consecutive periods and, at the start of each, has its
// builder fill the task schedule for that period and schedules the start of the next one, so
// periods follow each other without a gap while it is enabled.
//
//   auto daily = QLPeriodicScheduler::dailySchedulerWithSchedule(schedule, calendarBuilder);
//   daily->setEnabled(true);  // plans today now, tomorrow at midnight, ...
//
// A daily scheduler's periods are local calendar days (midnight to midnight, 23 or 25 hours
// across a daylight-saving change); any other scheduler's periods start when planned and last
// `period` seconds. The task that starts the next period holds the scheduler weakly: once the
// scheduler is gone it does nothing. Thread-safe: a mutex guards the period and the tokens.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/schedule/QLCalendar.hpp"
#include "legacy/rules/schedule/QLDays.hpp"
#include "legacy/rules/schedule/QLPScheduleBuilder.hpp"

namespace zanthe {

class QLPeriodicScheduler : public std::enable_shared_from_this<QLPeriodicScheduler> {
 public:
  static constexpr double kSecondsPerDay = 86400;
  static constexpr const char* kDefaultName = "Periodic scheduler";
  static constexpr const char* kDailyName = "Daily scheduler";

  // REQUIRES: period > 0.
  static std::shared_ptr<QLPeriodicScheduler> create(std::shared_ptr<QLTaskSchedule> schedule,
                                                     std::shared_ptr<QLPScheduleBuilder> builder,
                                                     double period);
  static std::shared_ptr<QLPeriodicScheduler> dailySchedulerWithSchedule(
      std::shared_ptr<QLTaskSchedule> schedule, std::shared_ptr<QLPScheduleBuilder> builder,
      QLCalendar calendar = QLCalendar::current());
  static std::shared_ptr<QLPeriodicScheduler> dailySchedulerWithSchedule(
      std::shared_ptr<QLTaskSchedule> schedule, std::shared_ptr<QLPScheduleBuilder> builder,
      std::string name, std::string description, QLCalendar calendar = QLCalendar::current());

  bool enabled() const;
  // Enabling plans the period holding now; disabling cancels what was planned.
  void setEnabled(bool enabled);
  // Cancels the current period's tasks and plans the period holding now.
  void startNewPeriod();
  void cancelScheduledTasks();

  std::optional<QLDateRangeBounds> currentPeriod() const;
  double period() const { return period_; }
  const std::string& name() const { return name_; }
  const std::string& description() const { return description_; }

 private:
  QLPeriodicScheduler(std::shared_ptr<QLTaskSchedule> schedule,
                      std::shared_ptr<QLPScheduleBuilder> builder, double period,
                      std::optional<QLCalendar> dailyCalendar, std::string name,
                      std::string description);
  // REQUIRES: mutex_ held.
  void cancelLocked();

  const std::shared_ptr<QLTaskSchedule> schedule_;
  const std::shared_ptr<QLPScheduleBuilder> builder_;
  const double period_;
  const std::optional<QLCalendar> dailyCalendar_;  // set for calendar-day periods
  const std::string name_;
  const std::string description_;

  mutable std::recursive_mutex mutex_;  // guards everything below; the builder runs under it
  bool enabled_ = false;
  std::optional<QLDateRangeBounds> currentPeriod_;
  QLTaskToken startNextPeriodTaskToken_;
  std::vector<QLTaskToken> currentPeriodTaskTokens_;
};

}  // namespace zanthe
