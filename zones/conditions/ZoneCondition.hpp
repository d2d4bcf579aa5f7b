// ZoneCondition: a boolean rule of a zone (its enablement, its entry and dwell triggers), decoded
// from the zone page and evaluated against a ZoneEvaluationContext. The ten kinds form a sealed
// hierarchy: NeverCondition, AndCondition, OrCondition, RetriggerTimeCondition,
// DwellTimeCondition, TimeActiveCondition, DateRangeCondition, TravelPathCondition,
// TravelDirectionCondition and SpeedCondition; nothing else derives from it.
//
//   ZoneConditionPtr condition = ZoneConditionCoding::decodeFromContainer(zone, "zoneEnablement");
//   bool enabled = condition->evaluate(context);
//
// Conditions are immutable and may be shared between threads; the context is not.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace zanthe {

class ZoneEvaluationContext;

// The kind keys of a condition object, in declaration order. `and_` and `or_` carry a trailing
// underscore only because `and` and `or` are C++ keywords; their wire texts are "and" and "or".
enum class ConditionCodingKey {
  never,
  and_,
  or_,
  retriggerTime,
  dwellTime,
  timeActive,
  dateRange,
  travelPath,
  travelDirection,
  speed,
};

std::string_view toString(ConditionCodingKey key);
// Exact and case-sensitive.
std::optional<ConditionCodingKey> conditionCodingKeyFromString(std::string_view text);

class ZoneCondition {
 public:
  virtual ~ZoneCondition() = default;

  // Never fails. May write the context's state: the dwell-time kind records the entry time there,
  // and the conditions evaluated after it in a combinator see that write.
  virtual bool evaluate(ZoneEvaluationContext& context) const = 0;
  virtual ConditionCodingKey kind() const = 0;

 protected:
  ZoneCondition() = default;
};

using ZoneConditionPtr = std::shared_ptr<const ZoneCondition>;

}  // namespace zanthe
