/*
 * Works out which criterion keys the active rules need and brings the tokens on the sensors in
 * line with that set. `setRuleSet` caches the keys of the rules; a new rule set, a switch or a
 * reported suppression change then goes through `refreshLocked`, which computes the whole set
 * again instead of adjusting it. Methods ending in `Locked` expect the caller to hold `mutex_`,
 * which is not recursive.
 */
#include "legacy/engine/QLRequisitionController.hpp"

#include <utility>

namespace zanthe {

namespace {

// Copies the keys into strings, so later lookups compare text and not pointers, and drops null
// entries, so `refreshLocked` can dereference without a test.
std::vector<std::pair<std::string, std::shared_ptr<QLPRequisitionable>>> keyedByText(
    QLRequisitionController::Requisitionables requisitionables) {
  std::vector<std::pair<std::string, std::shared_ptr<QLPRequisitionable>>> keyed;
  for (auto& [key, requisitionable] : requisitionables) {
    if (key == nullptr || !requisitionable) continue;
    keyed.emplace_back(key, std::move(requisitionable));
  }
  return keyed;
}

}  // namespace

// `tokens_` takes its size from `requisitionables_`, which must therefore stay declared before it;
// the two lists are parallel by index.
QLRequisitionController::QLRequisitionController(Requisitionables requisitionables)
    : requisitionables_(keyedByText(std::move(requisitionables))),
      tokens_(requisitionables_.size()) {}

QLRequisitionController::~QLRequisitionController() {
  std::lock_guard lock(mutex_);
  // While disabled the required set is empty, so this refresh asks for no sensor.
  enabled_ = false;
  refreshLocked();
}

std::set<std::string> QLRequisitionController::criterionKeysOfRule(const QLRule& rule) {
  std::set<std::string> keys;
  if (!rule.filter()) return keys;
  rule.filter()->enumerateFiltersUsingBlock([&](const QLFilter& node, bool&) {
    // Filters that require no criteria of their own fail this cast and add nothing.
    const auto* criteria = dynamic_cast<const QLPCriteriaFilter*>(&node);
    if (criteria == nullptr) return;
    for (const QLCriterionKey key : criteria->requiredCriterionKeys()) {
      if (key != nullptr) keys.insert(key);
    }
  });
  return keys;
}

std::shared_ptr<const QLRuleSet> QLRequisitionController::ruleSet() const {
  std::lock_guard lock(mutex_);
  return ruleSet_;
}

void QLRequisitionController::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  std::vector<std::pair<std::shared_ptr<QLRule>, std::set<std::string>>> ruleKeys;
  if (ruleSet) {
    for (const auto& rule : ruleSet->rules()) {
      if (!rule) continue;
      // Worked out before the lock is taken, so walking the filters does not hold up other
      // callers. Rules without keys are left out, as they cannot change the required set.
      auto keys = criterionKeysOfRule(*rule);
      if (!keys.empty()) ruleKeys.emplace_back(rule, std::move(keys));
    }
  }
  auto state = QLRuleSetState::stateForRuleSet(ruleSet);
  std::lock_guard lock(mutex_);
  ruleSet_ = std::move(ruleSet);
  ruleSetState_ = std::move(state);
  ruleKeys_ = std::move(ruleKeys);
  refreshLocked();
}

bool QLRequisitionController::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLRequisitionController::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
  refreshLocked();
}

void QLRequisitionController::enablementOfRules(const Rules& /*rules*/, bool /*enabled*/) {
  // Another rule may still need what these needed, so the need is worked out afresh.
  refreshRequirements();
}

void QLRequisitionController::refreshRequirements() {
  std::lock_guard lock(mutex_);
  refreshLocked();
}

std::set<std::string> QLRequisitionController::requiredCriterionKeys() const {
  std::lock_guard lock(mutex_);
  return requiredCriterionKeysLocked();
}

bool QLRequisitionController::holdsRequirement(QLCriterionKey key) const {
  if (key == nullptr) return false;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < requisitionables_.size(); ++i) {
    // A key may be listed more than once, each entry with its own token; one held token is enough.
    if (tokens_[i] && requisitionables_[i].first == key) return true;
  }
  return false;
}

std::set<std::string> QLRequisitionController::requiredCriterionKeysLocked() const {
  std::set<std::string> required;
  if (!enabled_) return required;
  for (const auto& [rule, keys] : ruleKeys_) {
    if (ruleSetState_ && ruleSetState_->isRuleSuppressed(*rule)) continue;
    // If rule A needs heading and rule B needs heading and batteryLevel, suppressing B leaves
    // {heading}: batteryLevel is no longer required, heading still is.
    required.insert(keys.begin(), keys.end());
  }
  return required;
}

void QLRequisitionController::refreshLocked() {
  const auto required = requiredCriterionKeysLocked();
  for (std::size_t i = 0; i < requisitionables_.size(); ++i) {
    const auto& [key, requisitionable] = requisitionables_[i];
    QLRefreshRequirement(*requisitionable, tokens_[i], required.contains(key));
  }
}

}  // namespace zanthe
