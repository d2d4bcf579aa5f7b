// QLPSignificantDateProvider: a filter whose verdict may change at fixed instants (the ends of its
// date ranges). The rule-set calendar schedules a re-evaluation at each of them.
//
//   for (Date d : filter.significantDates()) { ... }
#pragma once

#include <vector>

#include "platform/Date.hpp"

namespace zanthe {

class QLPSignificantDateProvider {
 public:
  virtual ~QLPSignificantDateProvider() = default;
  // Finite dates only, in no particular order; repeats allowed.
  virtual std::vector<Date> significantDates() const = 0;
};

}  // namespace zanthe
