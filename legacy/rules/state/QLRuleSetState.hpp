// QLRuleSetState: which rules of one rule set are kept quiet, and why. A rule may be suppressed
// for several reasons at once (its zone just triggered, the host disabled its zone, it is outside
// its temporal ranges); it stays suppressed while any reason holds, and lifting one reason lifts
// only that one.
//
//   auto state = QLRuleSetState::stateForRuleSet(ruleSet);
//   state->modifySuppressionOfRules(rules, true, QLSuppressionReason::host);
//   state->isRuleSuppressed(*rule);  // for any reason
//
// A spatial object is excluded while every rule of the set that holds it is suppressed.
// Thread-safe: a mutex guards the reasons; the enablement observer is called outside it, on the
// caller's thread, with the rules whose overall state changed.
#pragma once

#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"

namespace zanthe {

enum class QLSuppressionReason { retrigger, host, temporal };

std::string_view toString(QLSuppressionReason reason);
std::optional<QLSuppressionReason> suppressionReasonFromString(std::string_view text);

class QLRuleSetState {
 public:
  using Rules = QLRuleSet::Rules;
  // `enabled` is false for rules that became suppressed, true for rules released.
  using EnablementObserver = std::function<void(const Rules& rules, bool enabled)>;

  explicit QLRuleSetState(std::shared_ptr<const QLRuleSet> ruleSet);

  // The one state of `ruleSet` in this process, made on first request and kept while the rule
  // set lives. nullptr for a null rule set.
  static std::shared_ptr<QLRuleSetState> stateForRuleSet(
      const std::shared_ptr<const QLRuleSet>& ruleSet);

  // Rules that are not in the rule set are ignored.
  void modifySuppressionOfRules(const Rules& rules, bool suppress, QLSuppressionReason reason);
  bool isRuleSuppressed(const QLRule& rule) const;
  bool isRuleSuppressedFor(const QLRule& rule, QLSuppressionReason reason) const;
  bool isSpatialObjectExcluded(const QLPSpatialObject& object) const;
  Rules suppressedRules() const;

  void setEnablementObserver(EnablementObserver observer);

 private:
  const std::weak_ptr<const QLRuleSet> ruleSet_;
  // For each spatial object of the set, the rules holding it. Built once.
  std::map<const QLPSpatialObject*, std::vector<const QLRule*>> rulesBySpatialObject_;
  std::map<const QLRule*, std::shared_ptr<QLRule>> members_;

  mutable std::mutex mutex_;  // guards reasons_ and observer_
  std::map<const QLRule*, std::set<QLSuppressionReason>> reasons_;
  // Whether reasons_ holds any rule, for the question asked of every rule at every fix.
  std::atomic<bool> anySuppressed_{false};
  EnablementObserver observer_;
};

}  // namespace zanthe
