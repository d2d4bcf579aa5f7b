// QLDateCriterionProvider: the engine's date criterion. Its `date` is the last significant instant
// of the current rule set that has been reached, so observers re-evaluate the rules that depend
// on the date at each of them.
//
//   auto dates = QLDateCriterionProvider::create(schedule);
//   auto token = dates->date().addObserver(false, [](auto, auto now) { ... });
//   dates->setRuleSet(ruleSet);  // caches its instants and plans today
//
// `date` is assigned on the schedule's fired-task queue. Setting a rule set (from any thread)
// replaces the cached instants and starts a new daily period; a null rule set stops planning.
#pragma once

#include <memory>
#include <optional>

#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/schedule/QLPeriodicScheduler.hpp"
#include "legacy/rules/schedule/QLRuleSetCalendar.hpp"

namespace zanthe {

class QLDateCriterionProvider {
 public:
  static constexpr const char* kDateKeyPath = "date";

  static std::shared_ptr<QLDateCriterionProvider> create(
      std::shared_ptr<QLTaskSchedule> schedule, QLCalendar calendar = QLCalendar::current());

  QLObservableProperty<std::optional<Date>>& date() { return date_; }
  std::shared_ptr<const QLRuleSet> ruleSet() const { return scheduleBuilder_->ruleSet(); }
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet);

 private:
  QLDateCriterionProvider() = default;

  QLObservableProperty<std::optional<Date>> date_{kDateKeyPath};
  std::shared_ptr<QLRuleSetCalendar> scheduleBuilder_;
  std::shared_ptr<QLPeriodicScheduler> dailyScheduler_;
};

}  // namespace zanthe
