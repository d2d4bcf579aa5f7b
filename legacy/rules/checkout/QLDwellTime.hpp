// QLDwellSeconds: how long a check-in lasted, from its entry to `at`, in seconds; 0 when `at`
// comes first (a clock set back, or a restored check-in stamped after the fix used), never
// negative.
//
//   const double dwell = QLDwellSeconds(pending.entryTimestamp, fix.timestamp);
//   const std::int64_t minutes = QLCheckInDurationMinutes(pending.entryTimestamp, date);
//   if (QLMissedCheckOutExpired(pending.entryTimestamp, fix.timestamp)) return;  // left stored
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Date.hpp"

namespace zanthe {

inline double QLDwellSeconds(Date entry, Date at) {
  return std::max(0.0, at.secondsSinceReferenceDate - entry.secondsSinceReferenceDate);
}

// Whole minutes from check-in to `date` (the duration the host is told); 0 when `date` comes
// first.
inline std::int64_t QLCheckInDurationMinutes(Date entry, Date date) {
  return static_cast<std::int64_t>(std::floor(QLDwellSeconds(entry, date) / 60.0));
}

// A check-in whose fence or beacon left the rule set is checked out at a restore only when it was
// made less than this before the position used; an older one is left stored (the object coming
// back restores it).
inline constexpr double kQLMissedCheckOutLimitSeconds = 86400.0;

inline bool QLMissedCheckOutExpired(Date entry, Date at) {
  return QLDwellSeconds(entry, at) >= kQLMissedCheckOutLimitSeconds;
}

}  // namespace zanthe
