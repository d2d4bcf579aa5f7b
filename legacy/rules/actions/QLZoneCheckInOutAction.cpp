#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"

#include <fmt/format.h>

#include "legacy/rules/QLRule.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLFiredRule.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

namespace {

constexpr const char* kFireFunction =
    "-[QLZoneCheckInOutAction(Fire) firedByRuleEvaluator:fromRules:]";

void log(std::int32_t level, int line, const std::string& message) {
  internal::QLRulesLogLine(level, kFireFunction, line, message);
}

}  // namespace

QLZoneInfo QLZoneCheckInOutAction::zoneInfo() const {
  return QLZoneInfo{.ID = zoneId_, .name = zoneName_, .zoneDescription = zoneDescription_};
}

bool QLZoneCheckInOutAction::isDeepEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLZoneCheckInOutAction*>(&other);
  if (o == nullptr || ID() != o->ID() || checkOut_ != o->checkOut_ ||
      notifyApplication_ != o->notifyApplication_ ||
      suppressionSeconds_ != o->suppressionSeconds_ || zoneId_ != o->zoneId_ ||
      zoneName_ != o->zoneName_ || zoneDescription_ != o->zoneDescription_ ||
      suppressRules_.size() != o->suppressRules_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < suppressRules_.size(); ++i) {
    if (!QLDeepComparison(suppressRules_[i].get(), o->suppressRules_[i].get())) return false;
  }
  return true;
}

bool QLZoneCheckInOutAction::isEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLZoneCheckInOutAction*>(&other);
  return o != nullptr && (o == this || (ID() && ID() == o->ID()));
}

void QLZoneCheckInOutAction::firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) {
  const auto environment = evaluator.actionEnvironment();
  if (!environment) {
    log(1, __LINE__, fmt::format("Zone {} crossed with nothing to check it in; ignored.", zoneId_));
    return;
  }
  const QLActionEnvironment& env = *environment;
  env.pendingEventSaver->retryUnsaved(env.checkInRecorder.get(), env.fenceCheckOutManager.get(),
                                      env.beaconCheckInRecorder.get(),
                                      env.beaconCheckOutManager.get());
  for (const auto& rule : rules) {
    if (!rule) continue;
    const QLFiredRule fired = QLFiredRule::of(*rule);
    if (!fired.fence && !fired.beacon) {
      log(1, __LINE__,
          fmt::format("Rule {} of zone {} has no fence or beacon; nothing checked in.",
                      rule->name(), zoneId_));
      continue;
    }
    // A check-in happens now; the fix (which may be older, for a beacon) gives its position.
    const Date now = env.now();
    const auto current = env.currentLocation ? env.currentLocation() : std::nullopt;
    Location location = current.value_or(Location{});
    if (!current) location.timestamp = now;
    const bool checkedIn = fired.fence
                               ? checkInFence(env, fired.fence, location, now)
                               : checkInBeacon(env, fired.beacon, fired.proximity, location, now);
    if (!checkedIn) continue;
    suppressAfterCheckIn(evaluator, now, rule);
    if (!notifyApplication_) continue;
    const auto ruleSet = evaluator.ruleSet();
    QLZoneInfo zone = zoneInfo();
    if (ruleSet) {
      if (const QLZoneInfo* found = ruleSet->index()->zoneInfo(zone.ID)) zone = *found;
    }
    const auto notifier = fired.notificationAction
                              ? fired.notificationAction
                              : std::make_shared<QLApplicationNotificationAction>();
    QLApplicationNotificationAction::SpatialObject object;
    if (fired.fence) {
      object = fired.fence;
    } else {
      object = fired.beacon;
    }
    notifier->notifyCheckIn(env, object, zone, location, now, fired.proximity, checkOut_);
  }
}

bool QLZoneCheckInOutAction::checkInFence(const QLActionEnvironment& env,
                                          const std::shared_ptr<const QLRuleFence>& fence,
                                          const Location& location, Date now) const {
  const auto& manager = env.fenceCheckOutManager;
  if (checkOut_ && manager && manager->awaitsCheckOut(*fence)) {
    log(0, __LINE__,
        fmt::format("Fence {} of zone {} awaits its check-out; not checked in again.",
                    fence->name(), zoneName_));
    return false;
  }
  const QLPendingCheckIn pending{.checkInId = Uuid::random().toString(),
                                 .fence = fence,
                                 .zoneId = zoneId_,
                                 .zoneName = zoneName_,
                                 .entryTimestamp = now,
                                 .lastLocation = location};
  if (checkOut_) {
    // Held before the save, so a retry can tell that the check-in is still open. The pending
    // event and the entry are stored together and the entry posted after: a restart never finds
    // a stored entry whose check-in it does not know.
    if (manager) manager->addPendingCheckOut(pending);
    if (env.checkInRecorder) env.pendingEventSaver->save(*env.checkInRecorder, pending);
  } else if (env.checkInRecorder) {
    env.checkInRecorder->postCheckIn(pending);
  }
  log(0, __LINE__, fmt::format("Checked in fence {} of zone {}.", fence->name(), zoneName_));
  return true;
}

bool QLZoneCheckInOutAction::checkInBeacon(const QLActionEnvironment& env,
                                           const std::shared_ptr<const QLBeacon>& beacon,
                                           QLProximity proximity, const Location& location,
                                           Date now) const {
  const auto& manager = env.beaconCheckOutManager;
  if (checkOut_ && manager && manager->awaitsCheckOut(*beacon)) {
    log(0, __LINE__,
        fmt::format("Beacon {} of zone {} awaits its check-out; not checked in again.",
                    beacon->name(), zoneName_));
    return false;
  }
  const QLPendingBeaconCheckIn pending{.checkInId = Uuid::random().toString(),
                                       .beacon = beacon,
                                       .zoneId = zoneId_,
                                       .zoneName = zoneName_,
                                       .entryTimestamp = now,
                                       .proximity = proximity,
                                       .lastLocation = location};
  if (checkOut_) {
    if (manager) manager->addPendingCheckOut(pending);
    if (env.beaconCheckInRecorder) env.pendingEventSaver->save(*env.beaconCheckInRecorder, pending);
  } else if (env.beaconCheckInRecorder) {
    env.beaconCheckInRecorder->postBeaconCheckIn(pending);
  }
  log(0, __LINE__,
      fmt::format("Checked in beacon {} of zone {} ({}).", beacon->name(), zoneName_,
                  QLStringForQLProximity(proximity)));
  return true;
}

void QLZoneCheckInOutAction::suppressAfterCheckIn(QLRuleEvaluator& evaluator, Date now,
                                                  const std::shared_ptr<QLRule>& fired) const {
  if (!(suppressionSeconds_ > 0)) return;
  // The fired rule itself, whatever the engine's zone lookup knows, and the rules named here.
  Rules quiet{fired};
  for (const auto& rule : suppressRules_) {
    if (rule && std::ranges::find(quiet, rule) == quiet.end()) quiet.push_back(rule);
  }
  evaluator.modifySuppressionOfZone(zoneId_, true, QLSuppressionReason::retrigger);
  if (const auto state = evaluator.ruleSetState()) {
    state->modifySuppressionOfRules(quiet, true, QLSuppressionReason::retrigger);
  }
  evaluator.addZoneJustTriggered(zoneId_, Date{now.secondsSinceReferenceDate + suppressionSeconds_},
                                 quiet);
}

}  // namespace zanthe
