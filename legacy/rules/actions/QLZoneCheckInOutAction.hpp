// QLZoneCheckInOutAction: the action that checks the device into a zone when a rule of the zone
// crosses: it finds the fence or beacon of the crossed rule, hands the check-in to the fence or
// beacon check-out manager, which completes the check-out later, and has the check-in recorder
// store the pending event with the entry notification in one transaction and post the entry once
// that has committed. It also keeps the zone quiet for
// `suppressionSeconds` and tells the host through the rule's application-notification action.
//
//   auto action = std::make_shared<QLZoneCheckInOutAction>("a-1");
//   action->setZoneId("6F1C...");  action->setCheckOut(true);  action->setNotifyApplication(true);
//   auto rule = QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence), action);
//
// Firing (the evaluator, on a crossing of the rule):
// - the first fence or beacon filter of the rule's filter tree gives the spatial object; a beacon
//   check-in takes the proximity of the first sighting of that beacon in the filter's last
//   evaluation; a rule without either checks nothing in;
// - a fence or beacon that still awaits its check-out is not checked in again (its first check-in
//   keeps its chain, so the check-out completes the right one);
// - `checkOut` on: the check-in is stored as a pending event and awaits its check-out; off: it is
//   only posted, and the host hears `willCheckOut` false;
// - `suppressionSeconds` above 0: the zone's rules and `suppressRules` stay quiet until that many
//   seconds after the check-in (the evaluator's just-triggered record lifts them);
// - `notifyApplication` on: the host's delegate hears the check-in (with the custom data of the
//   rule's application-notification action, none when the rule has no such action); off: the
//   host hears neither the check-in nor the check-out, while the backend still receives both.
//
// Part of a rule set: changed only before the set is shared, then read-only on any thread.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "legacy/rules/checkout/QLProximity.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLRule;
struct QLActionEnvironment;

class QLZoneCheckInOutAction final : public QLClass<QLZoneCheckInOutAction, QLAction>,
                                     public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLZoneCheckInOutAction";
  static constexpr std::array<std::string_view, 7> kProperties{
      "suppressRules", "checkOut", "notifyApplication", "suppressionSeconds",
      "zoneId",        "zoneName", "zoneDescription"};
  using Rules = std::vector<std::shared_ptr<QLRule>>;

  QLZoneCheckInOutAction() = default;
  explicit QLZoneCheckInOutAction(std::optional<std::string> id) : QLClass(std::move(id)) {}

  const Rules& suppressRules() const { return suppressRules_; }
  void setSuppressRules(Rules rules) { suppressRules_ = std::move(rules); }
  bool checkOut() const { return checkOut_; }
  void setCheckOut(bool checkOut) { checkOut_ = checkOut; }
  bool notifyApplication() const { return notifyApplication_; }
  void setNotifyApplication(bool notify) { notifyApplication_ = notify; }
  double suppressionSeconds() const { return suppressionSeconds_; }
  void setSuppressionSeconds(double seconds) { suppressionSeconds_ = seconds; }
  const std::string& zoneId() const { return zoneId_; }
  void setZoneId(std::string id) { zoneId_ = std::move(id); }
  const std::string& zoneName() const { return zoneName_; }
  void setZoneName(std::string name) { zoneName_ = std::move(name); }
  const std::string& zoneDescription() const { return zoneDescription_; }
  void setZoneDescription(std::string description) { zoneDescription_ = std::move(description); }

  void firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) override;

  // The zone as the host sees it when no rule set describes it: identifier, name, description.
  QLZoneInfo zoneInfo() const;

  // The same identifier, flags, suppression window and zone texts, and deep-equal suppressed
  // rules in order.
  bool isDeepEqual(const QLObject& other) const override;
  // The same class and identifier (a rule set's cache knows actions by identifier).
  bool isEqual(const QLObject& other) const override;

 private:
  bool checkInFence(const QLActionEnvironment& env, const std::shared_ptr<const QLRuleFence>& fence,
                    const Location& location, Date now) const;
  bool checkInBeacon(const QLActionEnvironment& env, const std::shared_ptr<const QLBeacon>& beacon,
                     QLProximity proximity, const Location& location, Date now) const;
  void suppressAfterCheckIn(QLRuleEvaluator& evaluator, Date now,
                            const std::shared_ptr<QLRule>& fired) const;

  Rules suppressRules_;
  bool checkOut_ = true;
  bool notifyApplication_ = true;
  double suppressionSeconds_ = 0;
  std::string zoneId_;
  std::string zoneName_;
  std::string zoneDescription_;
};

}  // namespace zanthe
