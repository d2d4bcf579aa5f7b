// QLRuleSetTemporalStateController: switches the rules of the current rule set on and off as time
// passes. For each coming period it works out where each temporal rule applies, sets every rule to
// its state at the start, and puts one task into the schedule at each moment inside the period
// where some rule's ranges begin or end; the last task plans the next period.
//
//   auto controller = QLRuleSetTemporalStateController::create(schedule);
//   controller->setRuleSet(ruleSet);  // lifts the old set's suppressions, plans the new set
//
// A rule is enabled a moment (kChangeMargin) before its range begins and disabled a moment after
// it ends, so a fix at either end is judged by the rule's filter with the rule enabled, whatever
// thread the change and the fix come from. Rules without temporal filters are never touched.
// Suppression is recorded in the rule set's QLRuleSetState under the reason "temporal", so it adds
// to, and never lifts, other reasons.
// Time-of-day ranges are placed on the device's wall clock, as the filters read them.
// Thread-safe: one recursive mutex guards the rule set, the suppressed rules and the tokens; the
// tasks run on the schedule's fired-task queue and take it too.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "interfaces/QLPRuleSetConsumer.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/ranges/QLRangeSet.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "legacy/rules/state/QLRuleSetState.hpp"

namespace zanthe {

class QLRuleSetTemporalStateController
    : public QLPRuleSetConsumer,
      public std::enable_shared_from_this<QLRuleSetTemporalStateController> {
 public:
  static constexpr double kDefaultPeriodDuration = 86400;
  static constexpr const char* kInitialEnablementFormat = "Initial enablement of {} rules";
  static constexpr const char* kInitialDisablementFormat = "Initial disablement of {} rules";
  static constexpr const char* kInitialTaskName = "Initial rule states";
  static constexpr const char* kChangeTaskName = "Rule state change";
  static constexpr const char* kNextPeriodTaskName = "Next rule state period";
  // How long before its range begins a rule is enabled, and after it ends disabled, seconds.
  static constexpr double kChangeMargin = 0.001;

  using Rules = QLRuleSet::Rules;

  // REQUIRES: periodDuration > 0.
  static std::shared_ptr<QLRuleSetTemporalStateController> create(
      std::shared_ptr<QLTaskSchedule> schedule, double periodDuration = kDefaultPeriodDuration);
  ~QLRuleSetTemporalStateController();

  std::shared_ptr<const QLRuleSet> ruleSet() const override;
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) override;
  void scheduleNextPeriod();

  static bool isDateStartOrEndOfRange(Date date, const QLDateRange& range);
  bool isRuleEnabled(const QLRule& rule) const;
  void enableRules(const Rules& rules, const std::shared_ptr<const QLRuleSet>& ruleSet);
  void disableRules(const Rules& rules, const std::shared_ptr<const QLRuleSet>& ruleSet);

  std::size_t scheduledTaskCount() const;
  double periodDuration() const { return periodDuration_; }
  std::shared_ptr<QLRuleSetState> ruleSetState() const;

 private:
  QLRuleSetTemporalStateController(std::shared_ptr<QLTaskSchedule> schedule, double periodDuration);
  // Tasks name themselves by a number: a task holding its own token would never be freed.
  using TaskId = std::uint64_t;
  // REQUIRES: lock_ held.
  void schedule(Task body, Date date, const char* name, TaskId id);
  TaskId nextTaskId() { return ++lastTaskId_; }
  void finishTask(TaskId id);
  void runInitialStates(const std::map<std::shared_ptr<QLRule>, QLDateRangeSet>& rangeSets,
                        Date referenceDate, const std::shared_ptr<const QLRuleSet>& ruleSet,
                        TaskId id);
  void liftAllLocked();
  void cancelAllLocked();

  const std::shared_ptr<QLTaskSchedule> schedule_;
  const double periodDuration_;

  mutable std::recursive_mutex lock_;  // guards everything below
  std::shared_ptr<const QLRuleSet> ruleSet_;
  std::shared_ptr<QLRuleSetState> ruleSetState_;
  std::map<const QLRuleSet*, std::set<std::shared_ptr<QLRule>>> suppressedRulesByRuleSet_;
  std::map<TaskId, QLTaskToken> scheduledTaskTokens_;
  TaskId lastTaskId_ = 0;
};

}  // namespace zanthe
