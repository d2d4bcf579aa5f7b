#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"

#include <algorithm>

#include "legacy/rules/filters/QLFilters.hpp"

namespace zanthe {

QLRuleEvaluator::QLRuleEvaluator(const QLPRuleEvaluatorEngine& engine, QLPZoneRecordStore& store,
                                 QLPStoredNotificationDispatcher& dispatcher, const Clock& clock)
    : engine_(engine), store_(store), dispatcher_(dispatcher), clock_(clock) {}

QLRuleEvaluator::~QLRuleEvaluator() {
  std::lock_guard lock(mutex_);
  unbindRules();
}

void QLRuleEvaluator::setDelegate(std::weak_ptr<QLPRuleEvaluationDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void QLRuleEvaluator::setDependencyProvider(std::shared_ptr<QLPRuleDependencyProvider> provider) {
  std::lock_guard lock(mutex_);
  unbindRules();
  dependencyProvider_ = std::move(provider);
  if (enabled_) bindRules();
}

void QLRuleEvaluator::setRuleHandler(RuleHandler handler) {
  std::lock_guard lock(mutex_);
  ruleHandler_ = std::move(handler);
}

std::shared_ptr<const QLRuleSet> QLRuleEvaluator::ruleSet() const {
  std::lock_guard lock(mutex_);
  return ruleSet_;
}

std::shared_ptr<QLRuleSetState> QLRuleEvaluator::ruleSetState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void QLRuleEvaluator::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  std::lock_guard lock(mutex_);
  unbindRules();
  ruleSet_ = std::move(ruleSet);
  state_ = QLRuleSetState::stateForRuleSet(ruleSet_);
  if (enabled_) bindRules();
}

bool QLRuleEvaluator::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLRuleEvaluator::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) {
    bindRules();
  } else {
    unbindRules();
  }
}

void QLRuleEvaluator::unbindRules() {
  criterionKeyObservationMap_.clear();
  criterionKeyRuleMappings_.clear();
  fenceFilters_.clear();
}

void QLRuleEvaluator::bindRules() {
  if (!ruleSet_ || !dependencyProvider_) return;
  for (const auto& rule : ruleSet_->rules()) {
    if (rule) assignDependenciesForRule(rule);
  }
  for (const auto& [key, rules] : criterionKeyRuleMappings_) {
    const auto provider = dependencyProvider_->criterionProviderForCriterionKey(key);
    if (!provider) continue;
    const QLCriterionKey bound = key;
    criterionKeyObservationMap_[key] =
        provider->observeValue(dependencyProvider_->valueKeyForCriterionKey(key),
                               [this, bound] { criterionDidChange(bound); });
  }
}

void QLRuleEvaluator::assignDependenciesForRule(const std::shared_ptr<QLRule>& rule) {
  if (!rule->filter()) return;
  std::shared_ptr<QLObject> checkInOut;
  for (const auto& action : rule->actions().items()) {
    if (action && action->className() == kZoneCheckInOutActionClassName) {
      checkInOut = action;
      break;
    }
  }
  rule->filter()->enumerateFiltersUsingBlock([&](const QLFilter& node, bool&) {
    auto* criteria = dynamic_cast<QLPCriteriaFilter*>(const_cast<QLFilter*>(&node));
    if (criteria != nullptr) {
      for (const QLCriterionKey key : criteria->requiredCriterionKeys()) {
        const auto provider = dependencyProvider_->criterionProviderForCriterionKey(key);
        if (!provider) continue;  // stays unbound
        criteria->setCriterionProvider(provider, key,
                                       dependencyProvider_->valueKeyForCriterionKey(key));
        auto& rules = criterionKeyRuleMappings_[key];
        if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
      }
    }
    const bool logsZone = dynamic_cast<const QLFenceFilter*>(&node) != nullptr ||
                          dynamic_cast<const QLBeaconFilter*>(&node) != nullptr;
    if (logsZone && checkInOut) fenceFilters_[&node] = checkInOut;
  });
}

void QLRuleEvaluator::criterionDidChange(QLCriterionKey key) {
  std::lock_guard lock(mutex_);
  const auto it = criterionKeyRuleMappings_.find(key);
  if (it == criterionKeyRuleMappings_.end()) return;
  Rules selected;
  for (const auto& rule : it->second) {
    if (shouldEvaluateRule(*rule)) selected.push_back(rule);
  }
  evaluateRules(selected);
}

bool QLRuleEvaluator::shouldEvaluateRule(const QLRule& rule) const {
  std::lock_guard lock(mutex_);
  if (state_ && state_->isRuleSuppressed(rule)) return false;
  const auto delegate = delegate_.lock();
  return !delegate || delegate->shouldEvaluateRule(rule);
}

void QLRuleEvaluator::evaluateRules(const Rules& rules) {
  std::lock_guard lock(mutex_);
  if (ruleHandler_ && !rules.empty()) ruleHandler_(rules);
}

QLRuleEvaluator::Rules QLRuleEvaluator::rulesForCriterionKey(QLCriterionKey key) const {
  std::lock_guard lock(mutex_);
  const auto it = criterionKeyRuleMappings_.find(key);
  return it == criterionKeyRuleMappings_.end() ? Rules{} : it->second;
}

std::shared_ptr<QLObject> QLRuleEvaluator::actionForFilter(const QLFilter& filter) const {
  std::lock_guard lock(mutex_);
  const auto it = fenceFilters_.find(&filter);
  return it == fenceFilters_.end() ? nullptr : it->second;
}

void QLRuleEvaluator::modifySuppressionOfZone(const std::string& zoneId, bool suppress,
                                              QLSuppressionReason reason) {
  const auto rules = engine_.ruleSetForZone(zoneId);
  if (rules.empty()) return;
  if (const auto state = ruleSetState()) state->modifySuppressionOfRules(rules, suppress, reason);
}

void QLRuleEvaluator::addZoneJustTriggered(const std::string& zoneId, Date expiryDate) {
  std::lock_guard lock(zonesMutex_);
  zonesJustTriggered_.push_back({zoneId, expiryDate});
}

std::vector<QLZoneJustTriggered> QLRuleEvaluator::zonesJustTriggered() const {
  std::lock_guard lock(zonesMutex_);
  return zonesJustTriggered_;
}

void QLRuleEvaluator::locationDidChange() {
  std::vector<QLZoneJustTriggered> expired;
  {
    std::lock_guard lock(zonesMutex_);
    const Date now = clock_.now();
    if (dateZoneJustTriggeredLastProcessed_ &&
        now.timeIntervalSince(*dateZoneJustTriggeredLastProcessed_) <= kZoneExpiryCheckInterval) {
      return;
    }
    dateZoneJustTriggeredLastProcessed_ = now;
    // A record leaves memory as it expires, whatever becomes of its store removal: otherwise a
    // zone whose removal never completes would have its suppression lifted at every check.
    std::erase_if(zonesJustTriggered_, [&](const QLZoneJustTriggered& z) {
      if (!(z.expiryDate.timeIntervalSince(now) < 0)) return false;
      expired.push_back(z);
      return true;
    });
  }
  liftOrDropExpired(std::move(expired));
}

void QLRuleEvaluator::liftOrDropExpired(std::vector<QLZoneJustTriggered> expired) {
  for (const auto& zone : expired) {
    modifySuppressionOfZone(zone.zoneId, false, QLSuppressionReason::retrigger);
    if (const auto uuid = Uuid::fromString(zone.zoneId)) {
      store_.removeZoneJustTriggeredById(*uuid, [] {});
    }
  }
}

void QLRuleEvaluator::resuppressZonesInMRT() {
  const Date now = clock_.now();
  store_.getAllZonesJustTriggered(
      [this, now](std::vector<QLPZoneRecordStore::ZoneJustTriggeredRecord> records) {
        std::vector<QLZoneJustTriggered> expired;
        for (const auto& record : records) {
          if (engine_.ruleSetForZone(record.zoneId).empty()) continue;
          if (record.expiryDate.timeIntervalSince(now) > 0) {
            modifySuppressionOfZone(record.zoneId, true, QLSuppressionReason::retrigger);
            std::lock_guard lock(zonesMutex_);
            zonesJustTriggered_.push_back({record.zoneId, record.expiryDate});
          } else {
            expired.push_back({record.zoneId, record.expiryDate});
          }
        }
        liftOrDropExpired(std::move(expired));
      });
}

void QLRuleEvaluator::suppressDisabledZones() {
  for (const auto& zoneId : store_.getAllDisabledZones()) {
    modifySuppressionOfZone(zoneId, true, QLSuppressionReason::host);
  }
}

void QLRuleEvaluator::removeStalePersistenceDataAndPostOutstandingNotifications() {
  store_.removeStaleNotifications([this] { dispatcher_.sendDispatchNotifications(); });
}

}  // namespace zanthe
