// QLCheckOutLocation: the fix a check-out that has none of its own is made at (a restored check-in
// whose object left the rule set, a fence the region monitoring sensor reports, a beacon no
// longer detected): the location manager's current fix, else the last one the check-out manager
// saw, else the check-in's own fix (an empty one without it) stamped `now`.
//
//   const Location at = QLCheckOutLocation(currentLocation(), lastFix_, pending.lastLocation,
//                                          clock_->now());
#pragma once

#include <optional>

#include "platform/Date.hpp"
#include "platform/Location.hpp"

namespace zanthe {

inline Location QLCheckOutLocation(const std::optional<Location>& current,
                                   const std::optional<Location>& lastSeen,
                                   const std::optional<Location>& checkInFix, Date now) {
  if (current) return *current;
  if (lastSeen) return *lastSeen;
  Location location = checkInFix.value_or(Location{});
  location.timestamp = now;
  return location;
}

}  // namespace zanthe
