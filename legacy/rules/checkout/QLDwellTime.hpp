// QLDwellSeconds: how long a check-in lasted, from its entry to `at`, in seconds; 0 when `at`
// comes first (a clock set back, or a restored check-in stamped after the fix used), never
// negative.
//
//   const double dwell = QLDwellSeconds(pending.entryTimestamp, fix.timestamp);
#pragma once

#include <algorithm>

#include "platform/Date.hpp"

namespace zanthe {

inline double QLDwellSeconds(Date entry, Date at) {
  return std::max(0.0, at.secondsSinceReferenceDate - entry.secondsSinceReferenceDate);
}

}  // namespace zanthe
