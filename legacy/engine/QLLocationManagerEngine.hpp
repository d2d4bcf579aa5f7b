// QLLocationManagerEngine: what the public location manager needs of the engine behind it: the
// session (authenticate, log out, the observable state), the host's delegates, the current rule
// set with its zones, zone suppression, a rule download on demand, and the device's sensors.
// QLZantheEngineAdapter gives it over the real engine; tests give the manager a small fake.
//
//   auto manager = QLLocationManager::create({.makeEngine = [](const auto&) { return fake; }});
//
// Calls come from the manager's engine queue (session operations), the sensors queue
// (suppression) or any thread (queries); implementations guard their own state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"
#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "legacy/engine/QLLocationManagerProxyDelegate.hpp"
#include "legacy/infrastructure/transport/QLCredentials.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLPLocationDelegate.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "persistence/DataController.hpp"

namespace zanthe {

class QLLocationManagerEngine {
 public:
  virtual ~QLLocationManagerEngine() = default;

  virtual void authenticateWithCredentials(const QLCredentials& credentials) = 0;
  virtual void logOut() = 0;
  // The global configuration address of the next authentication; empty: the default one.
  virtual void setGlobalUrl(const std::string& url) = 0;
  // 0 not authenticated, 1 authenticating, 2 authenticated.
  virtual QLObservableProperty<std::int64_t>& authenticationState() = 0;
  virtual std::optional<QLCredentials> credentials() const = 0;

  virtual void setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) = 0;
  virtual void setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) = 0;

  // Null while there is none.
  virtual std::shared_ptr<const QLRuleSet> currentRuleSet() const = 0;
  // Whether the current rule set has rules of the zone.
  virtual bool containsZone(const std::string& zoneId) const = 0;
  // Suppresses or releases the rules of the zone for the host's reason ("host").
  virtual void modifySuppressionOfZone(const std::string& zoneId, bool suppress) = 0;
  virtual std::set<QLZoneInfo> zoneInfos() const = 0;
  // Downloads the rule set now.
  virtual void refreshRuleSet() = 0;
  // The host's metadata for the trigger events reported from now on.
  virtual void setCustomEventMetaData(const std::map<std::string, std::string>& metaData) {
    (void)metaData;
  }

  // Whether fixes are filtered, as the device configuration set it; none: the manager decides.
  virtual std::optional<bool> filteringEnabled() const { return std::nullopt; }

  // The device's sensors, the bridge installed on the platform manager and the store, when the
  // engine has them; null: the manager makes its own sensors and bridge, and uses its
  // environment's store.
  virtual std::shared_ptr<QLCoreLocationSensor> locationSensor() const { return nullptr; }
  virtual std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionMonitoringSensor() const {
    return nullptr;
  }
  virtual std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor() const { return nullptr; }
  // One heading sensor for the host's start and stop and for the engine's rules, since both
  // switch the same platform updates.
  virtual std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor() const { return nullptr; }
  virtual std::shared_ptr<QLLocationManagerProxyDelegate> proxyDelegate() const { return nullptr; }
  virtual DataController* dataController() const { return nullptr; }
};

}  // namespace zanthe
