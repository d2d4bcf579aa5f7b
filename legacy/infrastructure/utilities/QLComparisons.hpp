// Small comparisons of the older layer: doubles within a tolerance, beacon proximities, times of
// day.
//
//   std::sort(beacons.begin(), beacons.end(), [](auto& a, auto& b) {
//     return QLCompareProximity(a.proximity, b.proximity) < 0; });
//
// Pure functions.
#pragma once

#include <cstdint>

#include "platform/Location.hpp"

namespace zanthe {

// Single-precision epsilon, added to every tolerance.
inline constexpr double kQLFloatEpsilon = 1.1920928955078125e-7;

// |a - b| <= tolerance + kQLFloatEpsilon.
bool QLDoubleEqualWithTolerance(double a, double b, double tolerance);

// -1, 0 or 1 in the order immediate < near < unknown < far, a strict weak order for sorting
// (closest first; a beacon of unknown distance after the near ones). A value outside the four
// proximities counts as unknown.
int QLCompareProximity(std::int64_t a, std::int64_t b);
inline int QLCompareProximity(Proximity a, Proximity b) {
  return QLCompareProximity(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
}

// The earlier of two times of day: `a` only when it compares before `b`, so equal times give `b`.
// T answers `int compare(const T&) const` (negative: before).
template <class T>
const T& QLTimeOfDayMin(const T& a, const T& b) {
  return a.compare(b) < 0 ? a : b;
}
// The later: `a` only when it compares after `b`; equal times give `b`.
template <class T>
const T& QLTimeOfDayMax(const T& a, const T& b) {
  return a.compare(b) > 0 ? a : b;
}

}  // namespace zanthe
