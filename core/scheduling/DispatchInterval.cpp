#include "core/scheduling/DispatchInterval.hpp"

#include <cmath>
#include <limits>

namespace zanthe {

std::int64_t customCastToInt(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  if (std::isnan(value) || value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(value);
}

double DispatchTimeInterval::seconds() const {
  return static_cast<double>(count) / (unit == Unit::microseconds ? 1e6 : 1e9);
}

DispatchTimeInterval dispatchInterval(double seconds) {
  const std::int64_t micro = customCastToInt(seconds * static_cast<double>(1000000u));
  if (micro == std::numeric_limits<std::int64_t>::max()) {
    return {DispatchTimeInterval::Unit::nanoseconds,
            customCastToInt(seconds * static_cast<double>(1000000000u))};
  }
  return {DispatchTimeInterval::Unit::microseconds, micro};
}

}  // namespace zanthe
