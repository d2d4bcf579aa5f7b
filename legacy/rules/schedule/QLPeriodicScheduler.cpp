/*
 * Plans work one period at a time: the builder fills the schedule for the current period, and one
 * more task at the period's end starts the next. Each start first cancels what the previous period
 * left, using the tokens kept here. The tokens, the period and the enabled flag change only under
 * `mutex_`.
 */
#include "legacy/rules/schedule/QLPeriodicScheduler.hpp"

namespace zanthe {

std::shared_ptr<QLPeriodicScheduler> QLPeriodicScheduler::create(
    std::shared_ptr<QLTaskSchedule> schedule, std::shared_ptr<QLPScheduleBuilder> builder,
    double period) {
  return std::shared_ptr<QLPeriodicScheduler>(new QLPeriodicScheduler(
      std::move(schedule), std::move(builder), period, std::nullopt, kDefaultName, ""));
}

std::shared_ptr<QLPeriodicScheduler> QLPeriodicScheduler::dailySchedulerWithSchedule(
    std::shared_ptr<QLTaskSchedule> schedule, std::shared_ptr<QLPScheduleBuilder> builder,
    QLCalendar calendar) {
  return dailySchedulerWithSchedule(std::move(schedule), std::move(builder), kDailyName, "",
                                    calendar);
}

std::shared_ptr<QLPeriodicScheduler> QLPeriodicScheduler::dailySchedulerWithSchedule(
    std::shared_ptr<QLTaskSchedule> schedule, std::shared_ptr<QLPScheduleBuilder> builder,
    std::string name, std::string description, QLCalendar calendar) {
  // Given a calendar, startNewPeriod takes its bounds from local midnights, so kSecondsPerDay does
  // not decide the length of a day.
  return std::shared_ptr<QLPeriodicScheduler>(
      new QLPeriodicScheduler(std::move(schedule), std::move(builder), kSecondsPerDay, calendar,
                              std::move(name), std::move(description)));
}

QLPeriodicScheduler::QLPeriodicScheduler(std::shared_ptr<QLTaskSchedule> schedule,
                                         std::shared_ptr<QLPScheduleBuilder> builder, double period,
                                         std::optional<QLCalendar> dailyCalendar, std::string name,
                                         std::string description)
    : schedule_(std::move(schedule)),
      builder_(std::move(builder)),
      period_(period),
      dailyCalendar_(dailyCalendar),
      name_(std::move(name)),
      description_(std::move(description)) {}

bool QLPeriodicScheduler::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLPeriodicScheduler::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) {
    // startNewPeriod takes `mutex_` again while it is held here, so the mutex must allow relocking
    // by the same thread.
    startNewPeriod();
  } else {
    cancelLocked();
  }
}

void QLPeriodicScheduler::startNewPeriod() {
  std::lock_guard lock(mutex_);
  cancelLocked();
  // A period task that was already running when the scheduler was disabled gets the lock late and
  // stops here without planning.
  if (!enabled_) return;
  const Date now = schedule_->clock().now();
  // A fixed period counts from the clock's reading at this call, not from the previous end, so a
  // late task shifts the periods after it.
  QLDateRangeBounds bounds{now, now.adding(period_)};
  if (dailyCalendar_) {
    bounds.start = dailyCalendar_->startOfDay(now);
    bounds.end = dailyCalendar_->addingDays(bounds.start, 1);
  }
  currentPeriod_ = bounds;
  // The period's own end belongs to the next period, which plans it.
  const auto range = QLDateRange::dateRangeWithStartDate(
      bounds.start, bounds.end.timeIntervalSince(bounds.start) - 1e-6);
  currentPeriodTaskTokens_ = builder_->populateSchedule(*schedule_, *range);
  // The pending task must not keep the scheduler alive; once the scheduler is gone, the task does
  // nothing.
  std::weak_ptr<QLPeriodicScheduler> weak = weak_from_this();
  startNextPeriodTaskToken_ = schedule_->scheduleTask(
      [weak] {
        if (const auto self = weak.lock()) self->startNewPeriod();
      },
      bounds.end, name_);
}

// Leaves `enabled_` as it is, so a following setEnabled(true) on an enabled scheduler plans
// nothing; startNewPeriod does.
void QLPeriodicScheduler::cancelScheduledTasks() {
  std::lock_guard lock(mutex_);
  cancelLocked();
}

// The caller must hold `mutex_`. Clearing the tokens makes a repeated call harmless, and
// currentPeriod() then returns nothing until a new period starts.
void QLPeriodicScheduler::cancelLocked() {
  schedule_->cancelTasks(currentPeriodTaskTokens_);
  currentPeriodTaskTokens_.clear();
  if (startNextPeriodTaskToken_) schedule_->cancelTask(startNextPeriodTaskToken_);
  startNextPeriodTaskToken_.reset();
  currentPeriod_.reset();
}

std::optional<QLDateRangeBounds> QLPeriodicScheduler::currentPeriod() const {
  std::lock_guard lock(mutex_);
  return currentPeriod_;
}

}  // namespace zanthe
