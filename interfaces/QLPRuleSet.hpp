// QLPRuleSet: what the newer layer sees of an older-layer rule set — how many zones (rules) it
// triggers on. The rule set itself (rules, filters, actions, validity) belongs to the older rules
// layer, which implements this.
//
//   provider->ruleSet().addObserver(false, [](const auto&, const auto& set) {
//     if (set) use(set->ruleCount());
//   });
//
// Implementations are immutable once shared, so they may be read from any thread.
#pragma once

#include <cstddef>

namespace zanthe {

class QLPRuleSet {
 public:
  virtual ~QLPRuleSet() = default;

  virtual std::size_t ruleCount() const = 0;
};

}  // namespace zanthe
