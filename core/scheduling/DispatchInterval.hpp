// customCastToInt and dispatchInterval: seconds as a double turned into whole integer units
// without ever failing, so any interval a configuration holds can arm a timer.
//
//   dispatchInterval(0.0015);  // 1500 microseconds
//   customCastToInt(NAN);      // INT64_MAX
#pragma once

#include <cstdint>

namespace zanthe {

// Saturating truncation toward zero: <= -2^63 (and -inf) gives INT64_MIN, NaN and >= 2^63 (and
// +inf) give INT64_MAX.
std::int64_t customCastToInt(double value);

struct DispatchTimeInterval {
  enum class Unit { microseconds, nanoseconds };
  Unit unit = Unit::microseconds;
  std::int64_t count = 0;

  double seconds() const;
  bool operator==(const DispatchTimeInterval&) const = default;
};

// Whole microseconds, truncated toward zero; only when the microseconds saturate, nanoseconds
// (saturated as well).
DispatchTimeInterval dispatchInterval(double seconds);

}  // namespace zanthe
