// Spherical helpers on QLPoint that the older layer exports beside its other utilities: bearing in
// degrees, midpoint, destination point and the point's direction from the earth's centre.
//
//   double heading = QLBearingDegrees(from, to);                     // -180 ... 180
//   QLPoint halfway = QLMidpointOfPoints(from, to);
//   QLPoint ahead = QLPointForBearingDegreesDistance(from, 90, 1000);  // 1 km east
//
// The formulas of QLGeometryFunctions: a sphere of QLEarthRadiusInMeters, degrees in and out, no
// longitude wrapped into ±180. Pure functions.
#pragma once

#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

// The initial great-circle bearing in degrees, from -180 to 180, not normalised; 0 for equal
// points.
inline double QLBearingDegrees(const QLPoint& from, const QLPoint& to) {
  return QLDegreesFromRadians(QLBearingRadians(from, to));
}

// The point halfway along the great circle between the two.
QLPoint QLMidpointOfPoints(const QLPoint& first, const QLPoint& second);

// The point `distanceMetres` from `point` along the initial bearing `bearingDegrees`.
inline QLPoint QLPointForBearingDegreesDistance(const QLPoint& point, double bearingDegrees,
                                                double distanceMetres) {
  return QLPoint(
      QLCoordinateForBearingDegreesDistance(point.coordinate(), bearingDegrees, distanceMetres));
}

inline QLCartesian QLCartesianFromPoint(const QLPoint& point) {
  return QLCartesianFromCoordinate(point.coordinate());
}

}  // namespace zanthe
