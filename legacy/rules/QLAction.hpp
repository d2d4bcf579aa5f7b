// QLAction: the base of what a rule does when it fires or a rule set starts or ends (zone
// check-in and check-out, notifications, messages, URLs). Kinds that can be unusable also declare
// QLPValidatable; the rule-set cleaning removes those that are not valid.
//
//   class QLURLAction : public QLClass<QLURLAction, QLAction>, public QLPValidatable {...};
//   action->firedByRuleEvaluator(evaluator, {rule});  // the evaluator, on the rule's crossing
//
// The evaluator fires an action under its own mutex, on the thread that reported the criterion
// change; an action reaches what it needs of the engine through `evaluator.actionEnvironment()`.
#pragma once

#include <memory>
#include <vector>

#include "legacy/rules/objects/QLManagedObject.hpp"

namespace zanthe {

class QLRule;
class QLRuleEvaluator;

class QLAction : public QLClass<QLAction, QLManagedObject> {
 public:
  static constexpr std::string_view kClassName = "QLAction";
  using QLClass::QLClass;

  // What the action does when `rules` (the crossed rule that holds it) fire; nothing by default.
  virtual void firedByRuleEvaluator(QLRuleEvaluator& evaluator,
                                    const std::vector<std::shared_ptr<QLRule>>& rules) {
    (void)evaluator, (void)rules;
  }

  // The same class and identifier. Not declared as deep comparison: deep comparison treats a
  // plain QLAction as a value of unknown kind.
  bool isDeepEqual(const QLObject& other) const {
    const auto* action = dynamic_cast<const QLAction*>(&other);
    return action != nullptr && className() == other.className() && ID() == action->ID();
  }
};

}  // namespace zanthe
