#include "legacy/engine/QLZantheEngineAdapter.hpp"

#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"

namespace zanthe {

void QLZantheEngineAdapter::authenticateWithCredentials(const QLCredentials& credentials) {
  engine_->authenticateWithCredentials(credentials);
}

void QLZantheEngineAdapter::logOut() {
  engine_->logOut();
}

void QLZantheEngineAdapter::setGlobalUrl(const std::string& url) {
  engine_->setGlobalUrl(url);
}

QLObservableProperty<std::int64_t>& QLZantheEngineAdapter::authenticationState() {
  return engine_->authenticationStateProperty();
}

std::optional<QLCredentials> QLZantheEngineAdapter::credentials() const {
  return engine_->credentials();
}

void QLZantheEngineAdapter::setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) {
  engine_->setLocationDelegate(std::move(delegate));
}

void QLZantheEngineAdapter::setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) {
  engine_->setSessionDelegate(std::move(delegate));
}

std::shared_ptr<const QLRuleSet> QLZantheEngineAdapter::currentRuleSet() const {
  const auto provider = engine_->ruleSetProvider();
  return provider ? provider->currentRuleSet() : nullptr;
}

bool QLZantheEngineAdapter::containsZone(const std::string& zoneId) const {
  return engine_->ruleSetForZone(zoneId) != nullptr;
}

void QLZantheEngineAdapter::modifySuppressionOfZone(const std::string& zoneId, bool suppress) {
  if (const auto evaluator = engine_->rulesEvaluator()) {
    evaluator->modifySuppressionOfZone(zoneId, suppress, QLSuppressionReason::host);
  }
}

std::set<QLZoneInfo> QLZantheEngineAdapter::zoneInfos() const {
  return engine_->zoneInfos();
}

void QLZantheEngineAdapter::refreshRuleSet() {
  if (const auto provider = engine_->ruleSetProvider()) provider->refreshRuleSet();
}

void QLZantheEngineAdapter::setCustomEventMetaData(
    const std::map<std::string, std::string>& metaData) {
  engine_->setCustomEventMetaData(metaData);
}

std::optional<bool> QLZantheEngineAdapter::filteringEnabled() const {
  return engine_->filteringEnabled().get();
}

std::shared_ptr<QLCoreLocationSensor> QLZantheEngineAdapter::locationSensor() const {
  return engine_->locationSensor();
}

std::shared_ptr<QLCoreLocationRegionMonitoringSensor>
QLZantheEngineAdapter::regionMonitoringSensor() const {
  return engine_->regionMonitoringSensor();
}

std::shared_ptr<QLCoreLocationBeaconSensor> QLZantheEngineAdapter::beaconSensor() const {
  return engine_->beaconSensor();
}

std::shared_ptr<QLCoreLocationHeadingSensor> QLZantheEngineAdapter::headingSensor() const {
  return engine_->headingSensor();
}

std::shared_ptr<QLLocationManagerProxyDelegate> QLZantheEngineAdapter::proxyDelegate() const {
  return engine_->proxyDelegate();
}

DataController* QLZantheEngineAdapter::dataController() const {
  return &engine_->dataController();
}

}  // namespace zanthe
