// Small rule-model objects for the tests of this folder: actions that are and are not validatable,
// fences, beacons, and a rule set holding every kind of filter and range.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"

namespace zanthe::testing_rules {

// An action kind that can be unusable; compares by value, as the real action kinds do.
class CheckedAction final : public QLClass<CheckedAction, QLAction>,
                            public QLPValidatable,
                            public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "CheckedAction";
  CheckedAction() = default;
  CheckedAction(std::string id, bool usable) : QLClass(std::move(id)), usable_(usable) {}
  bool valid() const override { return usable_; }
  bool usable() const { return usable_; }
  void setUsable(bool usable) { usable_ = usable; }
  bool isDeepEqual(const QLObject& other) const override { return QLAction::isDeepEqual(other); }

 private:
  bool usable_ = true;
};

// An action kind without a validity test.
class PlainAction final : public QLClass<PlainAction, QLAction>, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "PlainAction";
  using QLClass::QLClass;
  bool isDeepEqual(const QLObject& other) const override { return QLAction::isDeepEqual(other); }
};

inline QLObjectPtr checked(const char* id, bool usable) {
  return std::make_shared<CheckedAction>(id, usable);
}
inline QLObjectPtr plain(const char* id) {
  return std::make_shared<PlainAction>(std::string(id));
}

inline std::shared_ptr<QLRuleFence> fence(const char* id, double lon = 10, double lat = 50) {
  return std::make_shared<QLRuleFence>(id, id, QLFence::kHighAccuracy,
                                       std::make_shared<QLCircle>(QLPoint(lon, lat), 100));
}

inline std::shared_ptr<QLBeacon> beacon(const char* id, bool valid = true) {
  return std::make_shared<QLBeacon>(id, id, valid ? "F7826DA6-4FA2-4E98-8024-BC5B71E0893E" : "x", 1,
                                    2);
}

// What a list of actions holds, as the cleaning tests read it: an action's identifier, a text or
// a number marked as such, "other" for anything else.
inline std::vector<std::string> idsOf(const QLArray& actions) {
  std::vector<std::string> ids;
  for (const QLObjectPtr& a : actions.items()) {
    if (const auto* action = dynamic_cast<const QLAction*>(a.get())) {
      ids.push_back(action->ID().value_or("?"));
    } else if (const auto* s = dynamic_cast<const QLString*>(a.get())) {
      ids.push_back("string " + s->value());
    } else if (const auto* n = dynamic_cast<const QLNumber*>(a.get())) {
      ids.push_back("number " + std::to_string(static_cast<int>(n->value())));
    } else {
      ids.push_back("other");
    }
  }
  return ids;
}

// One rule per kind of filter, under a composite, a sequence and a percentage filter.
inline std::shared_ptr<QLRuleSet> everyKindRuleSet() {
  const auto hours = std::make_shared<QLTimeOfDayRangeFilter>(
      QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
          QLTimeOfDay::timeOfDayWithHours(8), QLTimeOfDay::timeOfDayWithHours(18))));
  const auto dates = std::make_shared<QLDateRangeFilter>(
      QLRangeSet(QLDateRange::dateRangeWithStartDate(Date{0}, 86400.0 * 30)));
  const auto days =
      std::make_shared<QLCalendarDateRangeFilter>(QLRangeSet(std::make_shared<QLCalendarDateRange>(
          QLCalendarDate(1, 1, 2027), QLCalendarDate(31, 1, 2027))));
  const auto heading = std::make_shared<QLHeadingFilter>(
      QLRangeSet(std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(350, 10))));
  const auto bearing =
      std::make_shared<QLBearingFilter>(QLRangeSet(std::make_shared<QLDegreeRange>(90, 45)));
  const auto speed =
      std::make_shared<QLSpeedFilter>(QLRangeSet(QLDoubleRange::rangeWithMinimum(0, 2.5)));
  const auto battery =
      std::make_shared<QLBatteryLevelFilter>(QLRangeSet(QLIntegerRange::rangeWithMinimum(20, 100)));
  const auto plainRange =
      std::make_shared<QLSpeedFilter>(QLRangeSet(QLDoubleRange::rangeWithMinimum(3, 4)));
  const auto depot = std::make_shared<QLFenceFilter>(fence("depot"));
  const auto gate = std::make_shared<QLFenceFilter>(fence("gate", 10.01, 50));
  const auto door = std::make_shared<QLBeaconFilter>(beacon("door"), 1);

  const auto composite = std::make_shared<QLCompositeFilter>(
      std::vector<QLFilterPtr>{depot, hours, dates, days, heading, bearing, speed, battery});
  const auto sequence =
      std::make_shared<QLSequenceFilter>(std::vector<QLFilterPtr>{depot, gate}, 100, 600);
  const auto share = std::make_shared<QLPercentageCrossedFilter>(
      std::vector<QLFilterPtr>{door, gate, plainRange}, 50, 0);

  auto set = QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(composite, checked("in", true)),
       QLRule::ruleWithFilter(sequence, plain("seq")),
       QLRule::ruleWithFilter(share, QLArray::Items{checked("a", true), plain("b")})},
      QLDateRange::dateRangeWithStartDate(Date{0}, 86400.0 * 365));
  set->setupActions().items() = {checked("setup", true)};
  set->teardownActions().items() = {plain("teardown")};
  return set;
}

// One rule per fence identifier, over a 5 km area, as a downloaded or persisted set looks.
inline std::shared_ptr<QLRuleSet> fenceRuleSet(const std::vector<std::string>& ids) {
  QLRuleSet::Rules rules;
  for (const auto& id : ids) {
    rules.push_back(QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence(id.c_str())),
                                           QLArray::Items{}));
  }
  auto set = QLRuleSet::ruleSetWithRules(rules);
  set->setValidArea(std::make_shared<QLCircle>(QLPoint(10, 50), 5000));
  return set;
}

// The fence identifiers of a set's rules, in order; none for a null set.
inline std::vector<std::string> fenceIds(const std::shared_ptr<const QLRuleSet>& set) {
  std::vector<std::string> ids;
  if (!set) return ids;
  for (const auto& rule : set->rules()) {
    for (const auto& f : rule->filter()->fences()) ids.push_back(f->ID().value_or(""));
  }
  return ids;
}

}  // namespace zanthe::testing_rules
