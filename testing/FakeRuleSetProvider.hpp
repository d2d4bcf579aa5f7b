// FakeRuleSetProvider: a QLPRuleSetProvider whose rule set the test assigns.
//
//   auto provider = std::make_shared<FakeRuleSetProvider>();
//   provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(3));
//
// Counts `refreshRuleSet` calls. Thread-safe as its property is (the counter is atomic).
#pragma once

#include <atomic>
#include <cstddef>

#include "legacy/interfaces/QLPRuleSetProvider.hpp"

namespace zanthe {

class FakeRuleSetProvider final : public QLPRuleSetProvider {
 public:
  QLObservableProperty<std::shared_ptr<const QLRuleSet>>& ruleSet() override { return ruleSet_; }
  std::optional<Date> lastRulesUpdateDate() const override { return std::nullopt; }
  void refreshRuleSet() override { ++refreshCount; }

  // A rule set of `count` placeholder rules.
  static std::shared_ptr<const QLRuleSet> ruleSetWithRuleCount(std::size_t count) {
    return QLRuleSet::ruleSetWithRules(QLRuleSet::Rules(count));
  }

  std::atomic<int> refreshCount{0};

 private:
  QLObservableProperty<std::shared_ptr<const QLRuleSet>> ruleSet_{kRuleSetKeyPath};
};

}  // namespace zanthe
