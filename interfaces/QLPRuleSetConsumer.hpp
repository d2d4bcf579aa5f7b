// QLPRuleSetConsumer: an object the engine hands each new rule set to (the trackers, the rule
// evaluator, the temporal state controller), so it can give one set to several of them alike.
//
//   for (QLPRuleSetConsumer* consumer : consumers) consumer->setRuleSet(ruleSet);
//   if (!tracker.ruleSet()) { ... }   // none yet, or the session ended
//
// The rule set (`QLRuleSet`) is defined with its rules (legacy/rules); here it is only named. A
// null rule set means there is none: the consumer forgets the old one and waits. Each consumer
// says in its own header on which thread it takes the set.
#pragma once

#include <memory>

namespace zanthe {

class QLRuleSet;

class QLPRuleSetConsumer {
 public:
  virtual ~QLPRuleSetConsumer() = default;

  // The rule set last given; null before the first and after a null one.
  virtual std::shared_ptr<const QLRuleSet> ruleSet() const = 0;
  virtual void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) = 0;
};

}  // namespace zanthe
