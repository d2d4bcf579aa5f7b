#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"

#include <fmt/format.h>

#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

QLPLocationDelegate::CustomData QLApplicationNotificationAction::customDataValues() const {
  QLPLocationDelegate::CustomData values;
  for (const auto& [key, value] : customData_->entries()) {
    if (const auto* text = dynamic_cast<const QLString*>(value.get())) {
      values[key] = text->value();
    } else if (const auto* number = dynamic_cast<const QLNumber*>(value.get())) {
      switch (number->kind()) {
        case QLNumber::Kind::boolean:
        case QLNumber::Kind::integer:
          values[key] = fmt::format("{}", number->integerValue());
          break;
        case QLNumber::Kind::floating:
          values[key] = fmt::format("{}", number->value());
          break;
      }
    }
  }
  return values;
}

bool QLApplicationNotificationAction::isDeepEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLApplicationNotificationAction*>(&other);
  return o != nullptr && ID() == o->ID() &&
         QLDictionariesEqualObjects(customData_.get(), o->customData_.get());
}

bool QLApplicationNotificationAction::isEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLApplicationNotificationAction*>(&other);
  return o != nullptr && (o == this || (ID() && ID() == o->ID()));
}

void QLApplicationNotificationAction::firedByRuleEvaluator(QLRuleEvaluator& evaluator,
                                                           const Rules& rules) {
  (void)evaluator, (void)rules;
}

void QLApplicationNotificationAction::notifyCheckIn(const QLActionEnvironment& environment,
                                                    const SpatialObject& object,
                                                    const QLZoneInfo& zone,
                                                    const Location& location, QLProximity proximity,
                                                    bool willCheckOut) const {
  (void)environment, (void)object, (void)zone, (void)location, (void)proximity, (void)willCheckOut;
}

void QLApplicationNotificationAction::firedByCheckOut(const QLActionEnvironment& environment,
                                                      const QLFenceExit& exit,
                                                      const QLPendingCheckIn& pending,
                                                      const QLZoneInfo& zone) const {
  (void)environment, (void)exit, (void)pending, (void)zone;
}

void QLApplicationNotificationAction::firedByCheckOut(const QLActionEnvironment& environment,
                                                      const QLBeaconLost& lost,
                                                      const QLPendingBeaconCheckIn& pending,
                                                      const QLZoneInfo& zone) const {
  (void)environment, (void)lost, (void)pending, (void)zone;
}

}  // namespace zanthe
