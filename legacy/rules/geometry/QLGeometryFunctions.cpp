/*
 * Does the spherical geometry beneath the shapes: distances, bearings, distance to a segment,
 * travel along a bearing and the crossing of two segments. Distance and bearing work on latitude
 * and longitude, while the crossing turns points into unit vectors, where a great circle is simply
 * the normal of its plane. Angles are radians inside and degrees at the coordinates; lengths are
 * metres, divided by the earth's radius to become angles.
 */
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"

#include <algorithm>
#include <cmath>

namespace zanthe {

// Takes latitude first, unlike the QLPoint constructor. Longitudes need no wrapping: 179 and -179
// differ by 358 degrees, but the squared sine of half of that equals the one for 2 degrees, so the
// short way round is measured.
double QLHaversineDistanceDegrees(double lat1, double lon1, double lat2, double lon2) {
  const double phi1 = QLRadiansFromDegrees(lat1);
  const double phi2 = QLRadiansFromDegrees(lat2);
  const double dPhi = QLRadiansFromDegrees(lat2 - lat1);
  const double dLambda = QLRadiansFromDegrees(lon2 - lon1);
  const double sinPhi = std::sin(dPhi / 2);
  const double sinLambda = std::sin(dLambda / 2);
  const double a = sinPhi * sinPhi + std::cos(phi1) * std::cos(phi2) * sinLambda * sinLambda;
  return QLEarthRadiusInMeters * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

double QLHaversineDistanceCoords(const LocationCoordinate2D& a, const LocationCoordinate2D& b) {
  return QLHaversineDistanceDegrees(a.latitude, a.longitude, b.latitude, b.longitude);
}

double QLHaversineDistancePoints(const QLPoint& a, const QLPoint& b) {
  return QLHaversineDistanceDegrees(a.latitude(), a.longitude(), b.latitude(), b.longitude());
}

// The result is clockwise from north, between -pi and pi. From latitude 0, longitude 0 to
// longitude 1 on the equator, y is positive and x is 0, which gives pi/2, due east.
double QLBearingRadians(const QLPoint& from, const QLPoint& to) {
  const double lambda1 = QLRadiansFromDegrees(from.longitude());
  const double phi1 = QLRadiansFromDegrees(from.latitude());
  const double lambda2 = QLRadiansFromDegrees(to.longitude());
  const double phi2 = QLRadiansFromDegrees(to.latitude());
  const double y = std::sin(lambda2 - lambda1) * std::cos(phi2);
  const double x = std::cos(phi1) * std::sin(phi2) -
                   std::sin(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
  return std::atan2(y, x);
}

// Brings an angle into one positive turn: -pi/2 becomes 3*pi/2. Zero takes the second branch and
// comes out as kQLTwoPi, not 0, so both ends of the range mean the same direction.
double QLNormalizeRadians(double x) {
  if (x > 0) return std::fmod(x, kQLTwoPi);
  return kQLTwoPi - std::fmod(-x, kQLTwoPi);
}

double QLRelativeBearingRadians(const QLPoint& vertex, const QLPoint& towards,
                                const QLPoint& point) {
  // The raw difference can span almost two turns, hence the normalizing. With `towards` at 170
  // degrees and `point` at -170, it is -340, which becomes 20 degrees clockwise.
  return QLNormalizeRadians(QLBearingRadians(vertex, point) - QLBearingRadians(vertex, towards));
}

bool QLIsPointBehindVertex(const QLPoint& vertex, const QLPoint& towards, const QLPoint& point) {
  return QLIsRelativeBearingBehind(QLRelativeBearingRadians(vertex, towards, point));
}

QLSegmentRegion QLSegmentRegionOfPoint(const QLPoint& start, const QLPoint& end,
                                       const QLPoint& point) {
  // The start is tested first, so a point behind both ends counts as belonging to the start.
  if (QLIsPointBehindVertex(start, end, point)) return QLSegmentRegion::start;
  if (QLIsPointBehindVertex(end, start, point)) return QLSegmentRegion::end;
  return QLSegmentRegion::interior;
}

// Measures to the whole great circle, not to a segment of it, and fabs drops the side. A point 100
// m away at 90 degrees to the track is 100 m off it, at 30 degrees about 50 m; one straight behind
// the start gives 0, so callers must deal with the ends separately.
double QLCrossTrackDistance2(double startToPointMetres, double bearingToPoint,
                             double bearingOfTrack) {
  return std::fabs(std::asin(std::sin(startToPointMetres / QLEarthRadiusInMeters) *
                             std::sin(bearingToPoint - bearingOfTrack))) *
         QLEarthRadiusInMeters;
}

double QLCrossTrackDistancePoints(const QLPoint& start, const QLPoint& end, const QLPoint& point) {
  return QLCrossTrackDistance2(QLHaversineDistancePoints(start, point),
                               QLBearingRadians(start, point), QLBearingRadians(start, end));
}

double QLSegmentDistanceToPoint(const QLPoint& start, const QLPoint& end, const QLPoint& point) {
  // A segment of no length has no direction, so the bearings below would mean nothing; the
  // distance to its single point is the answer.
  if (start.isEqualToPoint(end)) return QLHaversineDistancePoints(start, point);
  return QLSegmentDistanceFromEnds(
      false, QLBearingRadians(start, end), QLBearingRadians(end, start),
      [&](bool atEnd) { return QLBearingRadians(atEnd ? end : start, point); },
      [&](bool atEnd) { return QLHaversineDistancePoints(atEnd ? end : start, point); });
}

LocationCoordinate2D QLCoordinateForBearingRadiansDistance(const LocationCoordinate2D& coordinate,
                                                           double bearingRadians,
                                                           double distanceMetres) {
  const double phi1 = QLRadiansFromDegrees(coordinate.latitude);
  const double lambda1 = QLRadiansFromDegrees(coordinate.longitude);
  const double delta = distanceMetres / QLEarthRadiusInMeters;
  const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                std::cos(phi1) * std::sin(delta) * std::cos(bearingRadians));
  // The longitude is not wrapped: going east along the equator from 179.5 by one degree of arc
  // gives 180.5, not -179.5.
  const double lambda2 =
      lambda1 + std::atan2(std::sin(bearingRadians) * std::sin(delta) * std::cos(phi1),
                           std::cos(delta) - std::sin(phi1) * std::sin(phi2));
  return {QLDegreesFromRadians(phi2), QLDegreesFromRadians(lambda2)};
}

LocationCoordinate2D QLCoordinateForBearingDegreesDistance(const LocationCoordinate2D& coordinate,
                                                           double bearingDegrees,
                                                           double distanceMetres) {
  return QLCoordinateForBearingRadiansDistance(coordinate, QLRadiansFromDegrees(bearingDegrees),
                                               distanceMetres);
}

QLCartesian QLCartesianFromCoordinate(const LocationCoordinate2D& coordinate) {
  const double phi = QLRadiansFromDegrees(coordinate.latitude);
  const double lambda = QLRadiansFromDegrees(coordinate.longitude);
  return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

// The vector must not be zero, or the division yields NaN; QLIntersectionPoint rules that out
// before each call.
QLCartesian QLCartesianNormalize(const QLCartesian& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

QLPoint QLPointFromCartesian(const QLCartesian& v) {
  // Rounding can leave z just outside -1 to 1, where asin returns NaN. The vector must have unit
  // length, since z is read directly as the sine of the latitude.
  const double z = std::clamp(v.z, -1.0, 1.0);
  return QLPoint::pointWithLongitude(QLDegreesFromRadians(std::atan2(v.y, v.x)),
                                     QLDegreesFromRadians(std::asin(z)));
}

namespace {

double length(const QLCartesian& v) {
  return std::sqrt(QLCartesianDot(v, v));
}

// How far apart, as the sine of an angle, two great circles or a point and a great circle may be
// and still count as one: about 6 mm on the earth. Rounding leaves the normal of a segment a few
// metres long that far off, so segments of one great circle still meet; nearly parallel edges of
// shapes a few metres apart do not.
constexpr double kQLCoincidence = 1e-9;

// Whether p lies on the great-circle segment with unit normal n and ends e1 and e2, within
// kQLCoincidence.
bool liesOnSegment(const QLCartesian& p, const QLCartesian& n, const QLCartesian& e1,
                   const QLCartesian& e2) {
  // n must be the normal of e1 to e2 in that order, because the last two tests use its direction:
  // the first asks that p is not before e1, the second that it is not past e2. With e1 at
  // longitude 0 and e2 at 90 on the equator, a point at 45 passes both, and one at 135 fails the
  // second.
  return std::abs(QLCartesianDot(p, n)) < kQLCoincidence &&
         QLCartesianDot(p, QLCartesianCross(n, e1)) > -kQLEpsilon &&
         QLCartesianDot(p, QLCartesianCross(n, e2)) < kQLEpsilon;
}

}  // namespace

std::optional<QLPoint> QLIntersectionPoint(const QLPoint& a1, const QLPoint& a2, const QLPoint& b1,
                                           const QLPoint& b2) {
  const QLCartesian A1 = QLCartesianFromCoordinate(a1.coordinate());
  const QLCartesian A2 = QLCartesianFromCoordinate(a2.coordinate());
  const QLCartesian B1 = QLCartesianFromCoordinate(b1.coordinate());
  const QLCartesian B2 = QLCartesianFromCoordinate(b2.coordinate());
  const QLCartesian N1 = QLCartesianCross(A1, A2);
  const QLCartesian N2 = QLCartesianCross(B1, B2);
  // Equal or opposite ends span no single plane, so such a segment has no normal and never crosses
  // anything.
  if (length(N1) <= kQLEpsilon || length(N2) <= kQLEpsilon) return std::nullopt;

  const QLCartesian meet = QLCartesianCross(N1, N2);
  // The parallelism is judged on unit normals: on the raw ones it would shrink with the square of
  // the segments' lengths, and short edges metres apart would pass for one great circle.
  const QLCartesian n1 = QLCartesianNormalize(N1);
  const QLCartesian n2 = QLCartesianNormalize(N2);
  // Must come before `meet` is normalized: for one great circle it is nearly zero, and its
  // direction would be mere rounding noise.
  if (length(QLCartesianCross(n1, n2)) < kQLCoincidence) {
    // One great circle: the segments cross where they overlap, first found among the ends.
    if (liesOnSegment(A1, n2, B1, B2)) return a1;
    if (liesOnSegment(A2, n2, B1, B2)) return a2;
    // Needed when the second segment lies wholly within the first. With longitudes 0 to 10 and 3
    // to 5 on the equator, neither end of the first is on the second, and the answer is longitude
    // 3.
    if (liesOnSegment(B1, n1, A1, A2)) return b1;
    if (liesOnSegment(B2, n1, A1, A2)) return b2;
    return std::nullopt;
  }

  const QLCartesian L = QLCartesianNormalize(meet);
  // Two great circles meet at L and at the opposite point -L. s1 above zero puts L past A1 and s2
  // below zero puts it before A2; s3 and s4 say the same of the second segment. The tolerance lets
  // segments that only touch at an end count as crossing.
  const double s1 = QLCartesianDot(L, QLCartesianCross(N1, A1));
  const double s2 = QLCartesianDot(L, QLCartesianCross(N1, A2));
  const double s3 = QLCartesianDot(L, QLCartesianCross(N2, B1));
  const double s4 = QLCartesianDot(L, QLCartesianCross(N2, B2));
  if (s1 > -kQLEpsilon && s2 < kQLEpsilon && s3 > -kQLEpsilon && s4 < kQLEpsilon) {
    return QLPointFromCartesian(L);
  }
  // All signs reversed mean that -L lies on both segments. An equator segment from longitude 0 to
  // 90 and a meridian segment at 45 from latitude -45 to 45 pass the test above; with the
  // meridian's ends swapped, L flips and this branch returns the same point.
  if (s1 < kQLEpsilon && s2 > -kQLEpsilon && s3 < kQLEpsilon && s4 > -kQLEpsilon) {
    return QLPointFromCartesian({-L.x, -L.y, -L.z});
  }
  // Mixed signs mean that neither L nor -L lies on both segments at once.
  return std::nullopt;
}

}  // namespace zanthe
