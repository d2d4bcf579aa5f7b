// QLRuleSet: the older layer's rule set, the zones it triggers on as rules. Only its rule
// collection is declared here; the rules themselves (filters, actions) and the rest of the set
// come with the rule engine.
//
//   auto set = QLRuleSet::ruleSetWithRules({rule1, rule2});
//   set->rules().size();  // 2
//
// Immutable once made, so it may be shared across threads.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace zanthe {

class QLRule;

class QLRuleSet {
 public:
  using Rules = std::vector<std::shared_ptr<const QLRule>>;

  static std::shared_ptr<const QLRuleSet> ruleSetWithRules(Rules rules) {
    return std::make_shared<const QLRuleSet>(std::move(rules));
  }

  explicit QLRuleSet(Rules rules) : rules_(std::move(rules)) {}
  virtual ~QLRuleSet() = default;

  const Rules& rules() const { return rules_; }

 private:
  Rules rules_;
};

}  // namespace zanthe
