// QLLocationManagerEngine: what the public location manager needs of the engine behind it: the
// session (authenticate, log out, the observable state), the host's delegates, the current rule
// set with its zones, and a rule download on demand. The engine implements it; tests give the
// manager a small fake.
//
//   auto manager = QLLocationManager::create(environment);  // environment.makeEngine builds one
//
// Calls come from the manager's engine queue (session operations) or any thread (queries);
// implementations guard their own state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "legacy/infrastructure/transport/QLCredentials.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "legacy/interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLPLocationDelegate.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"

namespace zanthe {

class QLLocationManagerEngine {
 public:
  virtual ~QLLocationManagerEngine() = default;

  virtual void authenticateWithCredentials(const QLCredentials& credentials) = 0;
  virtual void logOut() = 0;
  // 0 not authenticated, 1 authenticating, 2 authenticated.
  virtual QLObservableProperty<std::int64_t>& authenticationState() = 0;
  virtual std::optional<QLCredentials> credentials() const = 0;

  virtual void setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) = 0;
  virtual void setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) = 0;

  // Null while there is none.
  virtual std::shared_ptr<const QLRuleSet> currentRuleSet() const = 0;
  // The rules of the current rule set that belong to the zone; empty when none does.
  virtual QLRuleSet::Rules ruleSetForZone(const std::string& zoneId) const = 0;
  virtual std::set<QLZoneInfo> zoneInfos() const = 0;
  // Downloads the rule set now.
  virtual void refreshRuleSet() = 0;
};

}  // namespace zanthe
