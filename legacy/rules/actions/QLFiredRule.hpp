// QLFiredRule: what the actions of a rule need to know of it when it fires — the fence or beacon
// it triggers on (the first fence or beacon filter of its filter tree, depth first), the proximity
// of that beacon at the filter's last evaluation, and the rule's zone check-in/out and
// application-notification actions.
//
//   const QLFiredRule fired = QLFiredRule::of(*rule);
//   if (fired.fence) { ... } else if (fired.beacon) { ... fired.proximity ... }
//
// The proximity is that of the first sighting of the filter's beacon among the beacons in range
// at its last evaluation; 0 (unknown) when none of them is that beacon. The result is a plain
// value that shares the rule set's immutable objects.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/checkout/QLProximity.hpp"

namespace zanthe {

class QLRule;
class QLRuleSet;
class QLZoneCheckInOutAction;
class QLApplicationNotificationAction;

struct QLFiredRule {
  std::shared_ptr<const QLRuleFence> fence;
  std::shared_ptr<const QLBeacon> beacon;
  QLProximity proximity = 0;
  // The first of each kind among the rule's actions; null when it has none.
  std::shared_ptr<QLZoneCheckInOutAction> zoneAction;
  std::shared_ptr<QLApplicationNotificationAction> notificationAction;

  // REQUIRES: the evaluator's mutex is held (the walk reads the filters' last evaluation).
  static QLFiredRule of(const QLRule& rule);
  // The rule's actions only (no spatial object): safe on any thread once the rule set is shared.
  static QLFiredRule actionsOf(const QLRule& rule);
  // The actions of the first rule of `ruleSet` whose zone check-in/out action belongs to
  // `zoneId`; safe on any thread.
  static std::optional<QLFiredRule> firstOfZone(const QLRuleSet& ruleSet,
                                                const std::string& zoneId);
};

}  // namespace zanthe
