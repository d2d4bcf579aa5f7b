/*
 * Joins a rule-set calendar, whose callback sets `date_`, to a daily scheduler that has it fill
 * each day.
 */
#include "legacy/rules/schedule/QLDateCriterionProvider.hpp"

namespace zanthe {

std::shared_ptr<QLDateCriterionProvider> QLDateCriterionProvider::create(
    std::shared_ptr<QLTaskSchedule> schedule, QLCalendar calendar) {
  std::shared_ptr<QLDateCriterionProvider> provider(new QLDateCriterionProvider());
  // The provider owns the calendar holding this callback, so a shared pointer here would form a
  // cycle.
  std::weak_ptr<QLDateCriterionProvider> weak = provider;
  provider->scheduleBuilder_ = std::make_shared<QLRuleSetCalendar>(
      [weak](Date moment) {
        if (const auto self = weak.lock()) self->date_.set(moment);
      },
      calendar);
  provider->dailyScheduler_ = QLPeriodicScheduler::dailySchedulerWithSchedule(
      std::move(schedule), provider->scheduleBuilder_, calendar);
  return provider;
}

void QLDateCriterionProvider::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  const bool plan = ruleSet != nullptr;
  // setEnabled ignores an unchanged value, so only switching off first makes a new rule set start
  // a fresh period.
  dailyScheduler_->setEnabled(false);
  scheduleBuilder_->setRuleSet(std::move(ruleSet));
  dailyScheduler_->setEnabled(plan);
}

}  // namespace zanthe
