// QLPSignificantTimeOfDayProvider: a filter whose verdict may change at the same times every day
// (the ends of its daily time ranges). The rule-set calendar places them on each day it plans.
//
//   for (const auto& t : filter.significantTimesOfDay()) { ... }
#pragma once

#include <memory>
#include <vector>

#include "legacy/rules/ranges/QLTimeOfDay.hpp"

namespace zanthe {

class QLPSignificantTimeOfDayProvider {
 public:
  virtual ~QLPSignificantTimeOfDayProvider() = default;
  virtual std::vector<std::shared_ptr<QLTimeOfDay>> significantTimesOfDay() const = 0;
};

}  // namespace zanthe
