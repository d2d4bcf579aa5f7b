// QLApplicationNotificationAction: tells the host's location delegate that the device checked
// into or out of a fence or beacon of a zone, with the action's custom data last.
//
//   auto notify = std::make_shared<QLApplicationNotificationAction>("a-2");
//   notify->customData()->set("offer", std::make_shared<QLString>("coffee"));
//   auto rule = QLRule::ruleWithFilter(fenceFilter, QLArray::Items{checkIn, notify});
//
// A rule with a zone check-in/out action leaves the check-in call to that action, which makes it
// only for a check-in that happened and only with `notifyApplication` on; a rule with this action
// alone tells the host of every crossing of its fence or beacon (`willCheckOut` false). The
// check-out managers call `firedByCheckOut` when a check-in of the zone is checked out.
//
// Each call runs on the environment's main queue. Of the two forms of a call, the location form
// is used when the delegate implements it (`respondsTo`), else the coordinate (or date) form,
// else none. The delegate and the custom data are read when the call runs, not when it is
// prepared. Custom data values that are texts go as they are, numbers as their decimal text;
// other values are left out. Check-out durations are whole minutes, never negative.
//
// Part of a rule set: changed only before the set is shared, then read-only on any thread.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/actions/QLPLocationDelegate.hpp"
#include "legacy/rules/checkout/QLPendingBeaconCheckIn.hpp"
#include "legacy/rules/checkout/QLPendingCheckIn.hpp"
#include "legacy/rules/objects/QLValues.hpp"

namespace zanthe {

struct QLActionEnvironment;
class QLRuleSet;

class QLApplicationNotificationAction final
    : public QLClass<QLApplicationNotificationAction, QLAction>,
      public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLApplicationNotificationAction";
  static constexpr std::array<std::string_view, 1> kProperties{"customData"};
  using Rules = std::vector<std::shared_ptr<QLRule>>;
  using SpatialObject =
      std::variant<std::shared_ptr<const QLRuleFence>, std::shared_ptr<const QLBeacon>>;

  QLApplicationNotificationAction() = default;
  explicit QLApplicationNotificationAction(std::optional<std::string> id)
      : QLClass(std::move(id)) {}

  // Never null. Calls already prepared read it when they run.
  const std::shared_ptr<QLDictionary>& customData() const { return customData_; }
  void setCustomData(std::shared_ptr<QLDictionary> data) {
    customData_ = data ? std::move(data) : std::make_shared<QLDictionary>();
  }
  // The custom data as the delegate receives it.
  QLPLocationDelegate::CustomData customDataValues() const;

  void firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) override;

  // The check-in of `object` in `zone` at `location` on `date` (the date form's date);
  // `proximity` counts for a beacon only.
  void notifyCheckIn(const QLActionEnvironment& environment, const SpatialObject& object,
                     const QLZoneInfo& zone, const Location& location, Date date,
                     QLProximity proximity, bool willCheckOut) const;
  // The check-out of a pending check-in, dated by the exit's last location (now without one).
  void firedByCheckOut(const QLActionEnvironment& environment, const QLFenceExit& exit,
                       const QLPendingCheckIn& pending, const QLZoneInfo& zone) const;
  // The beacon check-out; its proximity is that of the check-in's newest detection.
  void firedByCheckOut(const QLActionEnvironment& environment, const QLBeaconLost& lost,
                       const QLPendingBeaconCheckIn& pending, const QLZoneInfo& zone) const;

  // What a check-out manager calls when a check-in of `pending.zoneId` is checked out: the
  // zone's notification action of `ruleSet` tells the host (one without custom data when the
  // zone has none, or is no longer in the rule set); nothing when the zone's check-in/out action
  // has `notifyApplication` off.
  static void fireCheckOutOfZone(const QLActionEnvironment& environment, const QLRuleSet* ruleSet,
                                 const QLFenceExit& exit, const QLPendingCheckIn& pending);
  static void fireCheckOutOfZone(const QLActionEnvironment& environment, const QLRuleSet* ruleSet,
                                 const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending);

  // The same identifier and deep-equal custom data.
  bool isDeepEqual(const QLObject& other) const override;
  // The same class and identifier.
  bool isEqual(const QLObject& other) const override;

 private:
  std::shared_ptr<QLDictionary> customData_ = std::make_shared<QLDictionary>();
};

}  // namespace zanthe
