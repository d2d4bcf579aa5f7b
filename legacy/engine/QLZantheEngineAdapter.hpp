// QLZantheEngineAdapter: the engine as the public location manager uses it. Each operation goes to
// the engine or to the component that owns it (the rule set provider for the current rule set
// and downloads, the rule evaluator for zone suppression).
//
//   auto engine = QLZantheEngine::create(environment).value();
//   auto manager = QLLocationManager::create({.makeEngine = [engine](const auto&) {
//     return std::make_shared<QLZantheEngineAdapter>(engine); }});
//
// Holds the engine strongly; thread safety is the engine's.
#pragma once

#include <memory>

#include "legacy/engine/QLLocationManagerEngine.hpp"
#include "legacy/engine/QLZantheEngine.hpp"

namespace zanthe {

class QLZantheEngineAdapter final : public QLLocationManagerEngine {
 public:
  explicit QLZantheEngineAdapter(std::shared_ptr<QLZantheEngine> engine)
      : engine_(std::move(engine)) {}

  const std::shared_ptr<QLZantheEngine>& engine() const { return engine_; }

  void authenticateWithCredentials(const QLCredentials& credentials) override;
  void logOut() override;
  void setGlobalUrl(const std::string& url) override;
  QLObservableProperty<std::int64_t>& authenticationState() override;
  std::optional<QLCredentials> credentials() const override;
  void setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) override;
  void setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) override;
  std::shared_ptr<const QLRuleSet> currentRuleSet() const override;
  bool containsZone(const std::string& zoneId) const override;
  void modifySuppressionOfZone(const std::string& zoneId, bool suppress) override;
  std::set<QLZoneInfo> zoneInfos() const override;
  void refreshRuleSet() override;
  void setCustomEventMetaData(const std::map<std::string, std::string>& metaData) override;
  std::optional<bool> filteringEnabled() const override;
  std::shared_ptr<QLCoreLocationSensor> locationSensor() const override;
  std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionMonitoringSensor() const override;
  std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor() const override;
  std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor() const override;
  std::shared_ptr<QLLocationManagerProxyDelegate> proxyDelegate() const override;
  DataController* dataController() const override;

 private:
  const std::shared_ptr<QLZantheEngine> engine_;
};

}  // namespace zanthe
