#include "legacy/infrastructure/utilities/QLComparisons.hpp"

#include <cmath>

namespace zanthe {
namespace {

int rank(std::int64_t proximity) {
  switch (proximity) {
    case 1:  // immediate
      return 0;
    case 2:  // near
      return 1;
    case 3:  // far
      return 3;
    default:  // unknown
      return 2;
  }
}

}  // namespace

bool QLDoubleEqualWithTolerance(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance + kQLFloatEpsilon;
}

int QLCompareProximity(std::int64_t a, std::int64_t b) {
  const int ra = rank(a);
  const int rb = rank(b);
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

}  // namespace zanthe
