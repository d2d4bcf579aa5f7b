// A platform location fix seen as geometry: its point, and its accuracy circle.
//
//   GeoCircle accuracy = locationGeometry(fix);  // centre at the fix, radius horizontalAccuracy
//   auto enclosing = fences.geometriesEnclosing(accuracy);
#pragma once

#include "geometry/GeoCircle.hpp"
#include "geometry/GeoPoint.hpp"
#include "platform/Location.hpp"

namespace zanthe {

// The fix's coordinate unchanged (no range check).
inline GeoPoint locationPoint(const Location& fix) {
  return GeoPoint(fix.coordinate);
}

// Radius: the horizontal accuracy in metres, unchanged. A fix with a negative (invalid) accuracy
// gives a circle that no shape encloses.
inline GeoCircle locationGeometry(const Location& fix) {
  return GeoCircle(locationPoint(fix), fix.horizontalAccuracy);
}

}  // namespace zanthe
