#include "zones/conditions/CompositeConditions.hpp"

namespace zanthe {

bool AndCondition::evaluate(ZoneEvaluationContext& context) const {
  for (const auto& condition : conditions) {
    if (!condition->evaluate(context)) return false;
  }
  return true;
}

bool OrCondition::evaluate(ZoneEvaluationContext& context) const {
  for (const auto& condition : conditions) {
    if (condition->evaluate(context)) return true;
  }
  return false;
}

}  // namespace zanthe
