// The older layer's spherical formulas: unit conversions, haversine distance, initial bearing,
// relative bearing and segment regions, cross-track distance, destination point, and the unit
// vectors with which two great-circle segments are crossed.
//
//   double metres = QLHaversineDistanceDegrees(50.0, 10.0, 51.0, 10.0);  // 111 194.9
//   std::optional<QLPoint> x = QLIntersectionPoint(a1, a2, b1, b2);
//
// Everything is on a sphere of QLEarthRadiusInMeters; latitudes and longitudes are degrees,
// distances metres, bearings radians clockwise from north. The tolerance is the double machine
// epsilon (kQLEpsilon), in metres where it bounds a distance and on plain dot products where it
// bounds a crossing. These numbers differ from the newer geometry's on purpose: check-in decisions
// of the older trackers depend on them. All functions are pure and re-entrant.
#pragma once

#include <limits>
#include <numbers>
#include <optional>

#include "legacy/rules/geometry/QLPoint.hpp"
#include "platform/Location.hpp"

namespace zanthe {

inline constexpr double QLEarthRadiusInMeters = 6371000.0;
inline constexpr double kQLEpsilon = std::numeric_limits<double>::epsilon();
inline constexpr double kQLPi = std::numbers::pi;
inline constexpr double kQLHalfPi = 1.5707963267948966;
inline constexpr double kQLThreeHalfPi = 4.71238898038469;
inline constexpr double kQLTwoPi = 6.283185307179586;

constexpr double QLRadiansFromDegrees(double degrees) {
  return degrees / 180.0 * kQLPi;
}
constexpr double QLDegreesFromRadians(double radians) {
  return radians * 180.0 / kQLPi;
}

double QLHaversineDistanceDegrees(double lat1, double lon1, double lat2, double lon2);
double QLHaversineDistanceCoords(const LocationCoordinate2D& a, const LocationCoordinate2D& b);
double QLHaversineDistancePoints(const QLPoint& a, const QLPoint& b);

// Initial great-circle bearing in [-π, π]; 0 for equal points.
double QLBearingRadians(const QLPoint& from, const QLPoint& to);
// fmod(x, 2π) for x > 0, else 2π - fmod(-x, 2π): 0 gives 2π, a positive whole turn gives 0.
double QLNormalizeRadians(double x);
// Bearing of `point` seen from `vertex`, relative to the bearing towards `towards`, normalised.
double QLRelativeBearingRadians(const QLPoint& vertex, const QLPoint& towards,
                                const QLPoint& point);
// The relative bearing r lies strictly between π/2 and 3π/2: abeam counts as not behind.
bool QLIsPointBehindVertex(const QLPoint& vertex, const QLPoint& towards, const QLPoint& point);
// Whether a normalised relative bearing is behind, as QLIsPointBehindVertex judges it.
inline bool QLIsRelativeBearingBehind(double relativeBearing) {
  return kQLHalfPi < relativeBearing && relativeBearing < kQLThreeHalfPi;
}

enum class QLSegmentRegion { start = 0, interior = 1, end = 2 };
// Start when behind the start, else end when behind the end, else interior.
QLSegmentRegion QLSegmentRegionOfPoint(const QLPoint& start, const QLPoint& end,
                                       const QLPoint& point);

// |asin(sin(d13 / R) · sin(θ13 − θ12))| · R; never negative.
double QLCrossTrackDistance2(double startToPointMetres, double bearingToPoint,
                             double bearingOfTrack);
double QLCrossTrackDistancePoints(const QLPoint& start, const QLPoint& end, const QLPoint& point);
// Metres from `point` to the great-circle segment: the nearer end's haversine distance outside the
// segment, the cross-track distance abeam of it. A segment of zero length (start equal to end)
// has no direction, so it measures the haversine distance to its one point.
double QLSegmentDistanceToPoint(const QLPoint& start, const QLPoint& end, const QLPoint& point);
// QLSegmentDistanceToPoint's steps for a segment whose bearings are given as QLBearingRadians
// gives them (start to end, end to start), with the point's bearing from an end and its distance
// to it asked of `bearingFrom(atEnd)` and `distanceTo(atEnd)` (QLBearingRadians(end, point) and
// QLHaversineDistancePoints(end, point) of the start, or of the end when atEnd): so a shape that
// keeps its edges' bearings, and each vertex's values for the point, gets the same result.
template <class BearingFrom, class DistanceTo>
double QLSegmentDistanceFromEnds(bool zeroLength, double startToEndBearing,
                                 double endToStartBearing, BearingFrom&& bearingFrom,
                                 DistanceTo&& distanceTo) {
  // A zero-length edge has no track: against the meridian its bearing 0 would pick, a far point
  // north of it would measure about 0 m.
  if (zeroLength) return distanceTo(false);
  const double startToPoint = bearingFrom(false);
  if (QLIsRelativeBearingBehind(QLNormalizeRadians(startToPoint - startToEndBearing))) {
    return distanceTo(false);
  }
  if (QLIsRelativeBearingBehind(QLNormalizeRadians(bearingFrom(true) - endToStartBearing))) {
    return distanceTo(true);
  }
  return QLCrossTrackDistance2(distanceTo(false), startToPoint, startToEndBearing);
}

// Destination after `distanceMetres` along the initial bearing; the longitude is not wrapped into
// [-180, 180].
LocationCoordinate2D QLCoordinateForBearingRadiansDistance(const LocationCoordinate2D& coordinate,
                                                           double bearingRadians,
                                                           double distanceMetres);
LocationCoordinate2D QLCoordinateForBearingDegreesDistance(const LocationCoordinate2D& coordinate,
                                                           double bearingDegrees,
                                                           double distanceMetres);

// A direction from the earth's centre; of length 1 for a point on the sphere.
struct QLCartesian {
  double x = 0;
  double y = 0;
  double z = 0;
};

constexpr QLCartesian QLCartesianMake(double x, double y, double z) {
  return {x, y, z};
}
QLCartesian QLCartesianFromCoordinate(const LocationCoordinate2D& coordinate);
constexpr QLCartesian QLCartesianCross(const QLCartesian& a, const QLCartesian& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr double QLCartesianDot(const QLCartesian& a, const QLCartesian& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Component-wise division by the length; a zero vector gives NaN components.
QLCartesian QLCartesianNormalize(const QLCartesian& v);
// z clamped to [-1, 1]; the vector is not normalised first.
QLPoint QLPointFromCartesian(const QLCartesian& v);

// Where the great-circle segments a1→a2 and b1→b2 cross, or nothing. A shared end point crosses.
// Two segments of one great circle (normals parallel or anti-parallel within epsilon) cross when
// an end point of one lies on the other: the first of a1, a2, b1, b2 that does is the answer.
// A segment of zero length crosses nothing.
std::optional<QLPoint> QLIntersectionPoint(const QLPoint& a1, const QLPoint& a2, const QLPoint& b1,
                                           const QLPoint& b2);

}  // namespace zanthe
