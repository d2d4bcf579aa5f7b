/*
 * Records, per rule, the set of reasons it is suppressed for, and answers queries from that
 * record. The constructor indexes the rules and the spatial objects they hold; those two maps
 * never change afterwards, while the reasons change under the mutex. A rule keeps an entry in
 * reasons_ only while at least one reason holds, so being suppressed is the same as having an
 * entry. A process-wide list hands out one shared state per rule set.
 */
#include "legacy/rules/state/QLRuleSetState.hpp"

#include <algorithm>

namespace zanthe {

std::string_view toString(QLSuppressionReason reason) {
  switch (reason) {
    case QLSuppressionReason::retrigger:
      return "retrigger";
    case QLSuppressionReason::host:
      return "host";
    case QLSuppressionReason::temporal:
      return "temporal";
  }
  return "";
}

std::optional<QLSuppressionReason> suppressionReasonFromString(std::string_view text) {
  // A new reason has to be added to this list as well as to the switch above, or its text will not
  // be read back.
  for (const auto r :
       {QLSuppressionReason::retrigger, QLSuppressionReason::host, QLSuppressionReason::temporal}) {
    if (toString(r) == text) return r;
  }
  return std::nullopt;
}

// Only a weak reference to the set is kept: the list in stateForRuleSet holds the states strongly,
// so a strong one would keep every listed set alive for good. members_ shares ownership of the
// rules, which keeps the raw pointers used as keys valid.
QLRuleSetState::QLRuleSetState(std::shared_ptr<const QLRuleSet> ruleSet) : ruleSet_(ruleSet) {
  if (!ruleSet) return;
  for (const auto& rule : ruleSet->rules()) {
    if (!rule) continue;
    members_[rule.get()] = rule;
    if (!rule->filter()) continue;
    for (const auto& object : rule->filter()->spatialObjects()) {
      auto& holders = rulesBySpatialObject_[object.get()];
      if (std::find(holders.begin(), holders.end(), rule.get()) == holders.end()) {
        holders.push_back(rule.get());
      }
    }
  }
}

std::shared_ptr<QLRuleSetState> QLRuleSetState::stateForRuleSet(
    const std::shared_ptr<const QLRuleSet>& ruleSet) {
  if (!ruleSet) return nullptr;
  struct Entry {
    std::weak_ptr<const QLRuleSet> ruleSet;
    std::shared_ptr<QLRuleSetState> state;
  };
  static std::mutex mutex;
  static auto* const entries = new std::vector<Entry>();  // lives to the end of the process
  std::lock_guard lock(mutex);
  std::erase_if(*entries, [](const Entry& e) { return e.ruleSet.expired(); });
  for (const auto& e : *entries) {
    if (e.ruleSet.lock() == ruleSet) return e.state;
  }
  entries->push_back({ruleSet, std::make_shared<QLRuleSetState>(ruleSet)});
  return entries->back().state;
}

void QLRuleSetState::modifySuppressionOfRules(const Rules& rules, bool suppress,
                                              QLSuppressionReason reason) {
  Rules changed;
  EnablementObserver observer;
  {
    std::lock_guard lock(mutex_);
    for (const auto& rule : rules) {
      if (!rule || !members_.contains(rule.get())) continue;
      auto& reasons = reasons_[rule.get()];
      const bool wasSuppressed = !reasons.empty();
      if (suppress) {
        reasons.insert(reason);
      } else {
        reasons.erase(reason);
      }
      const bool isSuppressed = !reasons.empty();
      if (!isSuppressed) reasons_.erase(rule.get());
      // Only crossing between no reason and some reason counts: a rule held by host that also gets
      // temporal is not reported, nor is it when temporal is lifted again.
      if (wasSuppressed != isSuppressed &&
          std::find(changed.begin(), changed.end(), rule) == changed.end()) {
        changed.push_back(rule);
      }
    }
    anySuppressed_.store(!reasons_.empty(), std::memory_order_release);
    observer = observer_;
  }
  if (observer && !changed.empty()) observer(changed, !suppress);
}

bool QLRuleSetState::isRuleSuppressed(const QLRule& rule) const {
  if (!anySuppressed_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  return reasons_.contains(&rule);
}

bool QLRuleSetState::isRuleSuppressedFor(const QLRule& rule, QLSuppressionReason reason) const {
  std::lock_guard lock(mutex_);
  const auto it = reasons_.find(&rule);
  return it != reasons_.end() && it->second.contains(reason);
}

bool QLRuleSetState::isSpatialObjectExcluded(const QLPSpatialObject& object) const {
  // Read without the mutex because the map is fixed after construction. Its lists are never empty,
  // so all_of cannot be true for lack of holders.
  const auto holders = rulesBySpatialObject_.find(&object);
  if (holders == rulesBySpatialObject_.end()) return false;
  std::lock_guard lock(mutex_);
  return std::all_of(holders->second.begin(), holders->second.end(),
                     [&](const QLRule* rule) { return reasons_.contains(rule); });
}

QLRuleSetState::Rules QLRuleSetState::suppressedRules() const {
  std::lock_guard lock(mutex_);
  Rules rules;
  // Every key came through the members_ check in modifySuppressionOfRules, so at() finds it and
  // does not throw.
  for (const auto& [rule, reasons] : reasons_) rules.push_back(members_.at(rule));
  return rules;
}

void QLRuleSetState::setEnablementObserver(EnablementObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

}  // namespace zanthe
