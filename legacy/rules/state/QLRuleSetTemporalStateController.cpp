/*
 * Suppresses rules with date or time-of-day filters while they do not apply, one planning period
 * at a time. scheduleNextPeriod works out each such rule's ranges within the period and schedules
 * three kinds of task: one for the initial states, one per moment at which rules change, and one
 * that plans the following period. The first two go through enableRules and disableRules, which
 * update this controller's own record and the shared QLRuleSetState together. lock_ guards the
 * rule set, the record and the task tokens; nested calls take it again, so it must be recursive.
 */
#include "legacy/rules/state/QLRuleSetTemporalStateController.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "legacy/rules/internal/QLRulesLog.hpp"
#include "legacy/rules/schedule/QLDays.hpp"

namespace zanthe {

namespace {

void logLine(std::int32_t severity, int line, const std::string& message) {
  internal::QLRulesLogLine(severity, "QLRuleSetTemporalStateController", line, message);
}

bool containsDate(const QLRangeSet& set, Date date) {
  const QLDate value(date);
  return set.contains(value);
}

// Where the rule applies within `period`; nothing for a rule without temporal filters.
std::optional<QLDateRangeSet> applicableRanges(const QLRule& rule, const QLDateRange& period) {
  if (!rule.filter()) return std::nullopt;
  const QLDateRangeSet dates = rule.filter()->dateRangeSet();
  const QLTimeOfDayRangeSet times = rule.filter()->timeOfDayRangeSet();
  if (dates.count() == 0 && times.count() == 0) return std::nullopt;
  // From here on a set is returned even if the intersections leave it empty: the rule then applies
  // nowhere in the period and gets disabled, whereas returning nothing leaves it alone. A period
  // from 08:00 to 08:00 the next day with times 09:00 to 17:00 leaves one range, 09:00 to 17:00.
  QLDateRangeSet applies(QLRangePtr(period.copy()));
  if (dates.count() != 0) applies.intersectRanges(dates);
  if (times.count() != 0) applies.intersectRanges(times.dateRangeSetForRange(period));
  return applies;
}

}  // namespace

std::shared_ptr<QLRuleSetTemporalStateController> QLRuleSetTemporalStateController::create(
    std::shared_ptr<QLTaskSchedule> schedule, double periodDuration) {
  return std::shared_ptr<QLRuleSetTemporalStateController>(
      new QLRuleSetTemporalStateController(std::move(schedule), periodDuration));
}

QLRuleSetTemporalStateController::QLRuleSetTemporalStateController(
    std::shared_ptr<QLTaskSchedule> schedule, double periodDuration)
    : schedule_(std::move(schedule)), periodDuration_(periodDuration) {}

QLRuleSetTemporalStateController::~QLRuleSetTemporalStateController() {
  std::lock_guard lock(lock_);
  cancelAllLocked();
}

std::shared_ptr<const QLRuleSet> QLRuleSetTemporalStateController::ruleSet() const {
  std::lock_guard lock(lock_);
  return ruleSet_;
}

std::shared_ptr<QLRuleSetState> QLRuleSetTemporalStateController::ruleSetState() const {
  std::lock_guard lock(lock_);
  return ruleSetState_;
}

void QLRuleSetTemporalStateController::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  std::lock_guard lock(lock_);
  // Both calls work on the outgoing set and its state, so they come before the members are
  // replaced. Otherwise its rules would stay suppressed for the temporal reason with nothing left
  // to release them.
  cancelAllLocked();
  liftAllLocked();
  ruleSet_ = std::move(ruleSet);
  ruleSetState_ = QLRuleSetState::stateForRuleSet(ruleSet_);
  if (ruleSet_) scheduleNextPeriod();
}

void QLRuleSetTemporalStateController::liftAllLocked() {
  if (!ruleSet_) return;
  const auto it = suppressedRulesByRuleSet_.find(ruleSet_.get());
  if (it == suppressedRulesByRuleSet_.end()) return;
  // Copied out before the erase, which destroys the set that `it` points to.
  const Rules rules(it->second.begin(), it->second.end());
  suppressedRulesByRuleSet_.erase(it);
  if (ruleSetState_)
    ruleSetState_->modifySuppressionOfRules(rules, false, QLSuppressionReason::temporal);
}

bool QLRuleSetTemporalStateController::isDateStartOrEndOfRange(Date date,
                                                               const QLDateRange& range) {
  const auto bounds = QLBoundsOfDateRange(range);
  return bounds && (date == bounds->start || date == bounds->end);
}

bool QLRuleSetTemporalStateController::isRuleEnabled(const QLRule& rule) const {
  std::lock_guard lock(lock_);
  // Reads the controller's own record, so a rule suppressed for another reason still counts as
  // enabled here.
  const auto it = suppressedRulesByRuleSet_.find(ruleSet_.get());
  if (it == suppressedRulesByRuleSet_.end()) return true;
  return std::none_of(it->second.begin(), it->second.end(),
                      [&](const std::shared_ptr<QLRule>& r) { return r.get() == &rule; });
}

void QLRuleSetTemporalStateController::enableRules(
    const Rules& rules, const std::shared_ptr<const QLRuleSet>& ruleSet) {
  std::lock_guard lock(lock_);
  if (!ruleSet || ruleSet != ruleSet_) return;  // a task of a replaced set
  auto& suppressed = suppressedRulesByRuleSet_[ruleSet.get()];
  for (const auto& rule : rules) suppressed.erase(rule);
  // The lookup above may just have made the entry, so an empty one is removed again.
  if (suppressed.empty()) suppressedRulesByRuleSet_.erase(ruleSet.get());
  ruleSetState_->modifySuppressionOfRules(rules, false, QLSuppressionReason::temporal);
}

void QLRuleSetTemporalStateController::disableRules(
    const Rules& rules, const std::shared_ptr<const QLRuleSet>& ruleSet) {
  std::lock_guard lock(lock_);
  if (!ruleSet || ruleSet != ruleSet_) return;
  auto& suppressed = suppressedRulesByRuleSet_[ruleSet.get()];
  for (const auto& rule : rules) suppressed.insert(rule);
  ruleSetState_->modifySuppressionOfRules(rules, true, QLSuppressionReason::temporal);
}

std::size_t QLRuleSetTemporalStateController::scheduledTaskCount() const {
  std::lock_guard lock(lock_);
  return scheduledTaskTokens_.size();
}

void QLRuleSetTemporalStateController::schedule(Task body, Date date, const char* name, TaskId id) {
  // Callers hold lock_ and the task bodies take it too, so a body on another thread cannot reach
  // finishTask before its token is stored here.
  scheduledTaskTokens_[id] = schedule_->scheduleTask(std::move(body), date, name);
}

void QLRuleSetTemporalStateController::finishTask(TaskId id) {
  scheduledTaskTokens_.erase(id);
}

void QLRuleSetTemporalStateController::cancelAllLocked() {
  for (const auto& [id, token] : scheduledTaskTokens_) schedule_->cancelTask(token);
  scheduledTaskTokens_.clear();
}

void QLRuleSetTemporalStateController::scheduleNextPeriod() {
  std::lock_guard lock(lock_);
  if (!ruleSet_) return;
  const Date reference = schedule_->clock().now();
  const Date periodEnd = reference.adding(periodDuration_);
  const auto period = QLDateRange::dateRangeWithStartDate(reference, periodEnd);

  std::map<std::shared_ptr<QLRule>, QLDateRangeSet> rangeSets;
  struct Change {
    Rules enable;
    Rules disable;
  };
  // Rules that change at the same moment share one entry and so one task.
  std::map<Date, Change> changes;
  for (const auto& rule : ruleSet_->rules()) {
    if (!rule) continue;
    auto applies = applicableRanges(*rule, *period);
    if (!applies) continue;
    for (const auto& range : *applies) {
      const auto* dateRange = dynamic_cast<const QLDateRange*>(range.get());
      const auto bounds = dateRange ? QLBoundsOfDateRange(*dateRange) : std::nullopt;
      if (!bounds) continue;
      // A change at the period's own start is the initial state; one at its end is the next
      // period's. A range holds both its ends, and the rule's own filter judges a fix at either
      // of them: so the rule goes on a moment before its range begins and off a moment after it
      // ends, never at the instant itself, where a fix and the change would meet in whatever
      // order their threads happened to run.
      if (reference < bounds->start && bounds->start < periodEnd) {
        changes[bounds->start.adding(-kChangeMargin)].enable.push_back(rule);
      }
      // An end equal to the reference is admitted, unlike a start: the rule still applies at that
      // instant, so the initial state leaves it on and this change turns it off. In a period from
      // 08:00, a range of 09:00 to 17:00 goes on just before 09:00 and off just after 17:00.
      if (reference <= bounds->end && bounds->end < periodEnd) {
        changes[bounds->end.adding(kChangeMargin)].disable.push_back(rule);
      }
    }
    // Kept even when no change falls in the period, since the initial state still has to be
    // judged.
    rangeSets.emplace(rule, std::move(*applies));
  }

  const std::weak_ptr<QLRuleSetTemporalStateController> weak = weak_from_this();
  const auto ruleSet = ruleSet_;
  {
    // The id is drawn before the closure is built so that the task can remove its own token when
    // it has run. The captured rule set lets enableRules and disableRules ignore a task of a set
    // since replaced.
    const TaskId id = nextTaskId();
    schedule(
        [weak, rangeSets, reference, ruleSet, id] {
          if (const auto self = weak.lock())
            self->runInitialStates(rangeSets, reference, ruleSet, id);
        },
        reference, kInitialTaskName, id);
  }
  for (auto& [moment, change] : changes) {
    const TaskId id = nextTaskId();
    schedule(
        [weak, change = std::move(change), ruleSet, id] {
          const auto self = weak.lock();
          if (!self) return;
          // The lock spans both calls, so a setRuleSet on another thread cannot come between them.
          std::lock_guard lock(self->lock_);
          if (!change.enable.empty()) self->enableRules(change.enable, ruleSet);
          if (!change.disable.empty()) self->disableRules(change.disable, ruleSet);
          self->finishTask(id);
        },
        moment, kChangeTaskName, id);
  }
  const TaskId id = nextTaskId();
  schedule(
      [weak, id] {
        const auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->lock_);
        self->finishTask(id);
        // The next period starts at the clock's time when this runs, not at periodEnd, so a late
        // task shifts the following periods.
        self->scheduleNextPeriod();
      },
      periodEnd, kNextPeriodTaskName, id);
}

void QLRuleSetTemporalStateController::runInitialStates(
    const std::map<std::shared_ptr<QLRule>, QLDateRangeSet>& rangeSets, Date referenceDate,
    const std::shared_ptr<const QLRuleSet>& ruleSet, TaskId id) {
  std::lock_guard lock(lock_);
  Rules toEnable;
  Rules toDisable;
  for (const auto& [rule, ranges] : rangeSets) {
    const bool applies = containsDate(ranges, referenceDate);
    // A rule already in the right state is skipped: one suppressed in the last period and still
    // outside its ranges gives false == false.
    if (isRuleEnabled(*rule) == applies) continue;
    (applies ? toEnable : toDisable).push_back(rule);
  }
  if (!toEnable.empty()) {
    logLine(0, __LINE__, fmt::format(kInitialEnablementFormat, toEnable.size()));
    enableRules(toEnable, ruleSet);
  }
  if (!toDisable.empty()) {
    logLine(0, __LINE__, fmt::format(kInitialDisablementFormat, toDisable.size()));
    disableRules(toDisable, ruleSet);
  }
  finishTask(id);
}

}  // namespace zanthe
