// The combining kinds of zone condition: AndCondition (all of a list), OrCondition (any of a
// list) and NeverCondition (always false). Kept in one header because they are one family and
// decode through each other.
//
//   AndCondition all{{speedCondition, dwellCondition}};
//   all.evaluate(context);  // stops at the first false member
#pragma once

#include <vector>

#include "zones/conditions/ZoneCondition.hpp"

namespace zanthe {

class AndCondition final : public ZoneCondition {
 public:
  explicit AndCondition(std::vector<ZoneConditionPtr> conditions)
      : conditions(std::move(conditions)) {}

  // True when every member is true, evaluated in list order; stops at the first false member.
  // An empty list is true.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::and_; }

  const std::vector<ZoneConditionPtr> conditions;
};

class OrCondition final : public ZoneCondition {
 public:
  explicit OrCondition(std::vector<ZoneConditionPtr> conditions)
      : conditions(std::move(conditions)) {}

  // True at the first true member, in list order; later members are not evaluated. An empty list
  // is false.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::or_; }

  const std::vector<ZoneConditionPtr> conditions;
};

class NeverCondition final : public ZoneCondition {
 public:
  bool evaluate(ZoneEvaluationContext&) const override { return false; }
  ConditionCodingKey kind() const override { return ConditionCodingKey::never; }
};

}  // namespace zanthe
