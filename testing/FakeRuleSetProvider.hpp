// FakeRuleSetProvider: a QLPRuleSetProvider whose rule set the test assigns.
//
//   auto provider = std::make_shared<FakeRuleSetProvider>();
//   provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(3));
//
// Counts `refreshRuleSet` calls. Thread-safe as its property is (the counter is atomic).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "interfaces/QLPRuleSetProvider.hpp"

namespace zanthe {

class FakeRuleSetProvider final : public QLPRuleSetProvider {
 public:
  QLObservableProperty<std::shared_ptr<const QLPRuleSet>>& ruleSet() override { return ruleSet_; }
  std::optional<Date> lastRulesUpdateDate() const override { return std::nullopt; }
  void refreshRuleSet() override { ++refreshCount; }

  // A rule set of `count` placeholder rules.
  static std::shared_ptr<const QLPRuleSet> ruleSetWithRuleCount(std::size_t count) {
    return std::make_shared<const CountedRuleSet>(count);
  }

  std::atomic<int> refreshCount{0};

 private:
  class CountedRuleSet final : public QLPRuleSet {
   public:
    explicit CountedRuleSet(std::size_t count) : count_(count) {}
    std::size_t ruleCount() const override { return count_; }

   private:
    std::size_t count_;
  };

  QLObservableProperty<std::shared_ptr<const QLPRuleSet>> ruleSet_{kRuleSetKeyPath};
};

}  // namespace zanthe
