#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"

#include "legacy/rules/QLRule.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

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
  (void)evaluator, (void)rules;
}

}  // namespace zanthe
