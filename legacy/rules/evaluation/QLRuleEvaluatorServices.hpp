// What the rule evaluator needs from around it, each as a small interface the engine implements:
// criterion providers and their keys, the zone records of the store, the engine's zone lookup,
// and the re-posting of stored notifications.
//
//   class Engine : public QLPRuleEvaluatorEngine { Rules ruleSetForZone(...) const override; };
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "legacy/interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "platform/Date.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

// A criterion key is the address of one of the exported key constants; keys compare by address.
using QLCriterionKey = const char*;
inline constexpr char QLCriterionKeyLocation[] = "location";
inline constexpr char QLCriterionKeyDate[] = "date";
inline constexpr char QLCriterionKeyHeading[] = "heading";
inline constexpr char QLCriterionKeyBatteryLevel[] = "batteryLevel";
inline constexpr char QLCriterionKeyBeacons[] = "beacons";

// A source of one criterion value. `observeValue` calls `onChange` after every change of the value
// at `valueKey`, on whatever thread the provider changes it; dropping the token ends it.
class QLPCriterionProvider {
 public:
  virtual ~QLPCriterionProvider() = default;
  virtual std::shared_ptr<QLKVObservation> observeValue(const std::string& valueKey,
                                                        std::function<void()> onChange) = 0;
};

// A filter whose verdict depends on criterion values.
class QLPCriteriaFilter {
 public:
  virtual ~QLPCriteriaFilter() = default;
  virtual std::vector<QLCriterionKey> requiredCriterionKeys() const = 0;
  virtual void setCriterionProvider(std::shared_ptr<QLPCriterionProvider> provider,
                                    QLCriterionKey key, const std::string& valueKey) = 0;
};

class QLPRuleDependencyProvider {
 public:
  virtual ~QLPRuleDependencyProvider() = default;
  // nullptr when nothing provides the key.
  virtual std::shared_ptr<QLPCriterionProvider> criterionProviderForCriterionKey(
      QLCriterionKey key) = 0;
  virtual std::string valueKeyForCriterionKey(QLCriterionKey key) = 0;
};

class QLPRuleEvaluationDelegate {
 public:
  virtual ~QLPRuleEvaluationDelegate() = default;
  virtual bool shouldEvaluateRule(const QLRule& rule) = 0;
};

class QLPRuleEvaluatorEngine {
 public:
  virtual ~QLPRuleEvaluatorEngine() = default;
  // The rules of a zone; empty when the zone has none.
  virtual QLRuleSet::Rules ruleSetForZone(const std::string& zoneId) const = 0;
};

// The stored zone records. Completions may run on the store's own queue.
class QLPZoneRecordStore {
 public:
  struct ZoneJustTriggeredRecord {
    std::string zoneId;
    Date expiryDate;
  };
  virtual ~QLPZoneRecordStore() = default;
  virtual void getAllZonesJustTriggered(
      std::function<void(std::vector<ZoneJustTriggeredRecord>)> completion) = 0;
  virtual void removeZoneJustTriggeredById(const Uuid& zoneId,
                                           std::function<void()> completion) = 0;
  virtual std::vector<std::string> getAllDisabledZones() = 0;
  virtual void removeStaleNotifications(std::function<void()> completion) = 0;
};

// Re-posts the stored trigger-event notifications. The implementation belongs with the event API
// client, whose in-flight check keeps one notification from being posted twice at once.
class QLPStoredNotificationDispatcher {
 public:
  virtual ~QLPStoredNotificationDispatcher() = default;
  virtual void sendDispatchNotifications() = 0;
};

}  // namespace zanthe
