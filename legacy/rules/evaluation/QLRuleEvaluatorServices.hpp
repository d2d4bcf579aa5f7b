// What the rule evaluator needs from around it, each as a small interface the engine implements:
// criterion providers and their keys (legacy/rules/filters/QLCriteria.hpp), schedules for filters
// that plan work, the zone records of the store, the engine's zone lookup,
// and the re-posting of stored notifications.
//
//   class Engine : public QLPRuleEvaluatorEngine { Rules ruleSetForZone(...) const override; };
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/filters/QLCriteria.hpp"
#include "platform/Date.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class QLTaskSchedule;

// A filter that plans work of its own on a schedule.
class QLPScheduler {
 public:
  virtual ~QLPScheduler() = default;
  virtual void setSchedule(std::shared_ptr<QLTaskSchedule> schedule) = 0;
};

class QLPRuleDependencyProvider {
 public:
  virtual ~QLPRuleDependencyProvider() = default;
  // nullptr when nothing provides the key.
  virtual std::shared_ptr<QLPCriterionProvider> criterionProviderForCriterionKey(
      QLCriterionKey key) = 0;
  virtual std::string valueKeyForCriterionKey(QLCriterionKey key) = 0;
  // The schedule a scheduling filter is to use; nullptr when there is none.
  virtual std::shared_ptr<QLTaskSchedule> scheduleForScheduler(QLPScheduler& /*scheduler*/) {
    return nullptr;
  }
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
  // Stores the record of a zone just triggered (the data controller's `insert`), so a restart
  // still keeps the zone quiet until its expiry (`resuppressZonesInMRT`). The default stores
  // nothing: the record then lives in memory only.
  virtual void insertZoneJustTriggered(const ZoneJustTriggeredRecord& record) { (void)record; }
};

// Re-posts the stored trigger-event notifications. The implementation belongs with the event API
// client, whose in-flight check keeps one notification from being posted twice at once.
class QLPStoredNotificationDispatcher {
 public:
  virtual ~QLPStoredNotificationDispatcher() = default;
  virtual void sendDispatchNotifications() = 0;
};

class QLRuleEvaluator;

// What the evaluator's observers hear; every operation is optional.
class QLPRuleEvaluatorObserver {
 public:
  virtual ~QLPRuleEvaluatorObserver() = default;
  // A rule was bound to the provider of one of its criterion keys.
  virtual void ruleEvaluatorDidAssignCriterionProviderToRule(
      QLRuleEvaluator& /*evaluator*/, const std::shared_ptr<QLPCriterionProvider>& /*provider*/,
      const std::shared_ptr<QLRule>& /*rule*/) {}
  virtual void didDiscardDependencyProvider(QLRuleEvaluator& /*evaluator*/) {}
  virtual void didChangeDependencyProvider(QLRuleEvaluator& /*evaluator*/) {}
};

}  // namespace zanthe
