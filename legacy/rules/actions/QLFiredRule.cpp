#include "legacy/rules/actions/QLFiredRule.hpp"

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"

namespace zanthe {

namespace {

void findActions(const QLRule& rule, QLFiredRule& fired) {
  for (const auto& item : rule.actions().items()) {
    if (!fired.zoneAction) {
      if (auto zone = std::dynamic_pointer_cast<QLZoneCheckInOutAction>(item)) {
        fired.zoneAction = std::move(zone);
        continue;
      }
    }
    if (!fired.notificationAction) {
      fired.notificationAction = std::dynamic_pointer_cast<QLApplicationNotificationAction>(item);
    }
  }
}

}  // namespace

QLFiredRule QLFiredRule::of(const QLRule& rule) {
  QLFiredRule fired;
  if (rule.filter()) {
    rule.filter()->enumerateFiltersUsingBlock([&](const QLFilter& filter, bool& stop) {
      if (const auto* fenceFilter = dynamic_cast<const QLFenceFilter*>(&filter)) {
        fired.fence = fenceFilter->fence();
        stop = true;
      } else if (const auto* beaconFilter = dynamic_cast<const QLBeaconFilter*>(&filter)) {
        fired.beacon = beaconFilter->beacon();
        for (const auto& sighting : beaconFilter->lastEvaluatedCriterion()) {
          if (!beaconFilter->isOwnBeacon(sighting)) continue;
          fired.proximity = sighting.proximity;
          break;
        }
        stop = true;
      }
    });
  }
  findActions(rule, fired);
  return fired;
}

QLFiredRule QLFiredRule::actionsOf(const QLRule& rule) {
  QLFiredRule fired;
  findActions(rule, fired);
  return fired;
}

std::optional<QLFiredRule> QLFiredRule::firstOfZone(const QLRuleSet& ruleSet,
                                                    const std::string& zoneId) {
  for (const auto& rule : ruleSet.rules()) {
    if (!rule) continue;
    QLFiredRule fired = actionsOf(*rule);
    if (fired.zoneAction && fired.zoneAction->zoneId() == zoneId) return fired;
  }
  return std::nullopt;
}

}  // namespace zanthe
