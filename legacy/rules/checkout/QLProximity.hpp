// QLProximity: how near a beacon is, as the beacon sensor ranges it: 0 unknown, 1 immediate,
// 2 near, 3 far.
//
//   QLStringForQLProximity(2);      // "Near"
//   QLWithinProximity(1, 2);        // true: immediate is within near
#pragma once

#include <cstdint>
#include <string_view>

namespace zanthe {

using QLProximity = std::int64_t;

// "Immediate", "Near", "Far"; "Unknown" for every other value.
constexpr std::string_view QLStringForQLProximity(QLProximity proximity) {
  switch (proximity) {
    case 1:
      return "Immediate";
    case 2:
      return "Near";
    case 3:
      return "Far";
    default:
      return "Unknown";
  }
}

// Whether `proximity` is at least as near as `required` (1 to 3); any other requirement accepts
// every proximity, unknown included.
constexpr bool QLWithinProximity(QLProximity proximity, QLProximity required) {
  if (required < 1 || required > 3) return true;
  return proximity >= 1 && proximity <= required;
}

}  // namespace zanthe
