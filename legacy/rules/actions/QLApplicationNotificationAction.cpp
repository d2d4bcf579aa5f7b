/*
 * Tells the host's location delegate of check-ins and check-outs. Dates, positions and durations
 * are worked out on the calling thread; the delegate call itself is put on the main queue, where
 * the delegate is fetched and the custom data turned into text. A firing rule leads to
 * `notifyCheckIn`, while a check-out first picks the notifier from the zone's first rule and then
 * goes to `firedByCheckOut`. The rule set may be null at check-out, in which case the pending
 * check-in alone describes the zone.
 */
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"

#include <fmt/format.h>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/actions/QLFiredRule.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/checkout/QLDwellTime.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

namespace {

constexpr const char* kFireFunction =
    "-[QLApplicationNotificationAction firedByRuleEvaluator:fromRules:]";

using Method = QLPLocationDelegate::Method;

// Flattens the dictionary to text: a string is copied, a floating 2.5 becomes "2.5" and an integer
// 3 becomes "3". Entries of other types, nested dictionaries among them, are left out.
QLPLocationDelegate::CustomData valuesOf(const QLDictionary& data) {
  QLPLocationDelegate::CustomData values;
  for (const auto& [key, value] : data.entries()) {
    if (const auto* text = dynamic_cast<const QLString*>(value.get())) {
      values[key] = text->value();
    } else if (const auto* number = dynamic_cast<const QLNumber*>(value.get())) {
      values[key] = number->kind() == QLNumber::Kind::floating
                        ? fmt::format("{}", number->value())
                        : fmt::format("{}", number->integerValue());
    }
  }
  return values;
}

// Runs `call` with the delegate and the custom data of the moment, on the main queue.
template <class Call>
void onMainQueue(const QLActionEnvironment& environment,
                 const std::shared_ptr<const QLDictionary>& data, Call call) {
  if (!environment.mainQueue || !environment.locationDelegate) return;
  // The block owns copies of the getter and of the data pointer, since `environment` is a
  // reference that may be gone when the queue gets to it.
  environment.mainQueue->async([delegateOf = environment.locationDelegate, data, call] {
    // The local shared pointer keeps the delegate alive for the length of the call, even if the
    // host replaces it meanwhile.
    const auto delegate = delegateOf();
    if (!delegate) return;
    call(*delegate, valuesOf(*data));
  });
}

// The zone of `zoneId` as the rule set describes it, else as the pending check-in names it.
QLZoneInfo zoneFor(const QLRuleSet* ruleSet, const std::string& zoneId,
                   const std::string& zoneName) {
  if (ruleSet) {
    // Returned as a copy, so the result does not depend on how long the index lives.
    if (const QLZoneInfo* found = ruleSet->index()->zoneInfo(zoneId)) return *found;
  }
  // Only the identifier and the name are known here; the other members keep their defaults.
  return QLZoneInfo{.ID = zoneId, .name = zoneName};
}

// The notification action that tells the host of a check-out of `zoneId`, or null when the
// zone's check-in/out action keeps the host out of it. A zone the rule set no longer holds is
// still told with no custom data: its check-in was.
std::shared_ptr<const QLApplicationNotificationAction> checkOutNotifier(const QLRuleSet* ruleSet,
                                                                        const std::string& zoneId) {
  const auto zone = ruleSet ? ruleSet->index()->firstOfZone(zoneId) : std::nullopt;
  // This test comes before the next one: a zone action that does not notify silences the check-out
  // even when the rule also has a notification action.
  if (zone && zone->zoneAction && !zone->zoneAction->notifyApplication()) return nullptr;
  if (zone && zone->notificationAction) return zone->notificationAction;
  // Also reached when the zone's first rule has no notification action: the host is told, with the
  // data of a default action.
  return std::make_shared<QLApplicationNotificationAction>();
}

// The check-out of a fence or beacon check-in, told by the zone's notifier.
template <class Exit, class Pending>
void fireCheckOut(const QLActionEnvironment& environment, const QLRuleSet* ruleSet,
                  const Exit& exit, const Pending& pending) {
  // The types of `exit` and `pending` choose the fence or the beacon overload of
  // `firedByCheckOut`.
  if (const auto notifier = checkOutNotifier(ruleSet, pending.zoneId)) {
    notifier->firedByCheckOut(environment, exit, pending,
                              zoneFor(ruleSet, pending.zoneId, pending.zoneName));
  }
}

Date checkOutDate(const QLActionEnvironment& environment, const std::vector<Location>& locations) {
  // The last location in the list dates the check-out, so a report that is handled late still
  // carries the time of the position. The clock is used only when the list is empty.
  return locations.empty() ? environment.now() : locations.back().timestamp;
}

}  // namespace

QLPLocationDelegate::CustomData QLApplicationNotificationAction::customDataValues() const {
  return valuesOf(*customData_);
}

// Compares identifier and custom data, so two actions that both lack an identifier are equal here
// when their data match.
bool QLApplicationNotificationAction::isDeepEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLApplicationNotificationAction*>(&other);
  return o != nullptr && ID() == o->ID() &&
         QLDictionariesEqualObjects(customData_.get(), o->customData_.get());
}

bool QLApplicationNotificationAction::isEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLApplicationNotificationAction*>(&other);
  // The test for a present identifier matters: two empty optionals compare equal, and without it
  // any two actions lacking one would count as the same. Such an action equals only itself.
  return o != nullptr && (o == this || (ID() && ID() == o->ID()));
}

void QLApplicationNotificationAction::firedByRuleEvaluator(QLRuleEvaluator& evaluator,
                                                           const Rules& rules) {
  // The local variable is used for the whole loop, so all rules of one firing see the same
  // environment.
  const auto environment = evaluator.actionEnvironment();
  if (!environment) return;
  for (const auto& rule : rules) {
    if (!rule) continue;
    const QLFiredRule fired = QLFiredRule::of(*rule);
    // The zone's check-in action tells the host of its own check-ins.
    if (fired.zoneAction) continue;
    SpatialObject object;
    // The fence wins when a rule has both: the host gets one fence check-in, and the beacon still
    // appears in the zone built below.
    if (fired.fence) {
      object = fired.fence;
    } else if (fired.beacon) {
      object = fired.beacon;
    } else {
      internal::QLRulesLogLine(
          1, kFireFunction, __LINE__,
          fmt::format("Rule {} has no fence or beacon; the application is not notified.",
                      rule->name()));
      continue;
    }
    const Date now = environment->now();
    const auto current =
        environment->currentLocation ? environment->currentLocation() : std::nullopt;
    Location location = current.value_or(Location{});
    // Without a fix the coordinate keeps its default value and only the timestamp is filled in, so
    // that the location still carries the time of firing.
    if (!current) location.timestamp = now;
    // There is no zone action on this path, so the zone has no identifier or name, only the custom
    // data and what the rule was fired by.
    QLZoneInfo zone;
    zone.customData = customDataValues();
    if (fired.fence) zone.fences.push_back(fired.fence);
    if (fired.beacon) zone.beacons.push_back(fired.beacon);
    // The last argument says that no check-out will follow, as nothing on this path records a
    // pending check-in.
    notifyCheckIn(*environment, object, zone, location, now, fired.proximity, false);
  }
}

void QLApplicationNotificationAction::notifyCheckIn(
    const QLActionEnvironment& environment, const SpatialObject& object, const QLZoneInfo& zone,
    const Location& location, Date date, QLProximity proximity, bool willCheckOut) const {
  // Everything is captured by value, and the shared pointer in `object` keeps the fence or beacon
  // alive until the block has run.
  onMainQueue(environment, customData_,
              [object, zone, location, date, proximity, willCheckOut](
                  QLPLocationDelegate& delegate, const QLPLocationDelegate::CustomData& data) {
                if (const auto* fence = std::get_if<std::shared_ptr<const QLRuleFence>>(&object)) {
                  if (!*fence) return;
                  // At most one method is called for a check-in, and the one taking a full
                  // location is preferred. When a fix from 10:00:00 is used by a rule firing at
                  // 10:00:05, the first form sees 10:00:00 in the location, while the second gets
                  // the bare coordinate and 10:00:05 as its date.
                  if (delegate.respondsTo(Method::didCheckIntoFenceAtLocation)) {
                    delegate.didCheckIntoFence(**fence, zone, location, willCheckOut, data);
                  } else if (delegate.respondsTo(Method::didCheckIntoFenceAtCoordinate)) {
                    delegate.didCheckIntoFence(**fence, zone, location.coordinate, date,
                                               willCheckOut, data);
                  }
                  return;
                }
                const auto& beacon = std::get<std::shared_ptr<const QLBeacon>>(object);
                if (!beacon) return;
                // Both beacon forms get the proximity; only the first gets the location, and the
                // fallback gets the date instead.
                if (delegate.respondsTo(Method::didCheckIntoBeaconAtLocation)) {
                  delegate.didCheckIntoBeacon(*beacon, zone, location, proximity, willCheckOut,
                                              data);
                } else if (delegate.respondsTo(Method::didCheckIntoBeaconOnDate)) {
                  delegate.didCheckIntoBeacon(*beacon, zone, proximity, date, willCheckOut, data);
                }
              });
}

void QLApplicationNotificationAction::firedByCheckOut(const QLActionEnvironment& environment,
                                                      const QLFenceExit& exit,
                                                      const QLPendingCheckIn& pending,
                                                      const QLZoneInfo& zone) const {
  // Tested before queueing because the block dereferences the fence.
  if (!pending.fence) return;
  const Date date = checkOutDate(environment, exit.locations);
  // The duration runs from the recorded entry to the same date the host is given, so the two agree
  // however long the block waits on the queue.
  const std::int64_t minutes = QLCheckInDurationMinutes(pending.entryTimestamp, date);
  onMainQueue(environment, customData_,
              [fence = pending.fence, zone, date, minutes](
                  QLPLocationDelegate& delegate, const QLPLocationDelegate::CustomData& data) {
                if (!delegate.respondsTo(Method::didCheckOutFromFence)) return;
                delegate.didCheckOutFromFence(*fence, zone, date, minutes, data);
              });
}

void QLApplicationNotificationAction::firedByCheckOut(const QLActionEnvironment& environment,
                                                      const QLBeaconLost& lost,
                                                      const QLPendingBeaconCheckIn& pending,
                                                      const QLZoneInfo& zone) const {
  // As with fences, a pending check-in without its beacon is dropped without a call.
  if (!pending.beacon) return;
  const Date date = checkOutDate(environment, lost.locations);
  const std::int64_t minutes = QLCheckInDurationMinutes(pending.entryTimestamp, date);
  // The proximity is the one kept in the pending check-in, not a reading taken when the beacon was
  // lost.
  onMainQueue(environment, customData_,
              [beacon = pending.beacon, zone, proximity = pending.proximity, date, minutes](
                  QLPLocationDelegate& delegate, const QLPLocationDelegate::CustomData& data) {
                if (!delegate.respondsTo(Method::didCheckOutFromBeacon)) return;
                delegate.didCheckOutFromBeacon(*beacon, zone, proximity, date, minutes, data);
              });
}

void QLApplicationNotificationAction::fireCheckOutOfZone(const QLActionEnvironment& environment,
                                                         const QLRuleSet* ruleSet,
                                                         const QLFenceExit& exit,
                                                         const QLPendingCheckIn& pending) {
  // Nothing is called when the zone's first rule keeps the host out of it.
  fireCheckOut(environment, ruleSet, exit, pending);
}

void QLApplicationNotificationAction::fireCheckOutOfZone(const QLActionEnvironment& environment,
                                                         const QLRuleSet* ruleSet,
                                                         const QLBeaconLost& lost,
                                                         const QLPendingBeaconCheckIn& pending) {
  // Takes the same path as a fence exit, so the choice of notifier and zone description cannot
  // differ between the two.
  fireCheckOut(environment, ruleSet, lost, pending);
}

}  // namespace zanthe
