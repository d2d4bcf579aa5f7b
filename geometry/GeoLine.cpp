/*
 * Measures points against a directed great-circle segment and derives its crossing with another
 * segment, its box, its centre and a shifted copy. The angle and distance methods combine GeoPoint
 * bearings and distances taken from the start; distanceTo also looks back from the end. Crossings
 * are worked out on Vector values made from the four ends, whereas boundingBox and centre use
 * plain degrees.
 */
#include "geometry/GeoLine.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/BoundingBox.hpp"
#include "geometry/Vector.hpp"
#include "geometry/internal/RingFrame.hpp"

namespace zanthe {

double GeoLine::bearingRadian(const GeoPoint& point) const {
  const double b1 = start().bearingRadian(end());
  const double b2 = start().bearingRadian(point);
  // The raw difference of two bearings can be negative; folding turns a point a quarter turn to
  // the left, −π/2, into 3π/2.
  return radianModulus(b2 - b1);
}

double GeoLine::crossTrackDistance(const GeoPoint& point) const {
  constexpr double kRadius = GeoPoint::kEarthRadiusMeters;
  const double theta13 = start().bearingRadian(point);
  const double theta12 = start().bearingRadian(end());
  const double d13 = start().distanceTo(point);
  // The sine of the angle carries the side of the line as its sign; fabs drops it, so left and
  // right measure alike.
  return std::fabs(std::asin(std::sin(d13 / kRadius) * std::sin(theta13 - theta12)) * kRadius);
}

double GeoLine::distanceTo(const GeoPoint& point) const {
  // The steps of bearingRadian, isBehindStart and crossTrackDistance, with each bearing and
  // distance computed once (the same operations on the same values, so the same results).
  constexpr double kPi = std::numbers::pi;
  const auto behind = [](double angle) { return kPi / 2 < angle && angle < 3 * kPi / 2; };
  const double length = start().distanceTo(end());
  // Coinciding ends give no usable direction, so this exit has to come before the bearings.
  if (length <= kGeometryEpsilon) return start().distanceTo(point);
  const double theta12 = start().bearingRadian(end());
  const double theta13 = start().bearingRadian(point);
  const double d13 = start().distanceTo(point);
  // For a line from (0, 0) due east and a point at (−1, 0), the difference −π/2 − π/2 = −π folds
  // to π, which counts as behind.
  if (behind(radianModulus(theta13 - theta12))) return d13;
  // The same test from the other end, against the way back to the start: more than a quarter turn
  // off it means beyond the end.
  if (behind(radianModulus(end().bearingRadian(point) - end().bearingRadian(start())))) {
    return end().distanceTo(point);
  }
  constexpr double kRadius = GeoPoint::kEarthRadiusMeters;
  return std::fabs(std::asin(std::sin(d13 / kRadius) * std::sin(theta13 - theta12)) * kRadius);
}

std::optional<GeoPoint> GeoLine::intersectionPoint(const GeoLine& edge) const {
  const auto crossing = internal::arcCrossing(Vector(start()), Vector(end()), Vector(edge.start()),
                                              Vector(edge.end()));
  if (!crossing) return std::nullopt;
  return crossing->point();
}

BoundingBox GeoLine::boundingBox() const {
  const GeoPoint northEast(std::max(start().longitude(), end().longitude()),
                           std::max(start().latitude(), end().latitude()));
  const GeoPoint southWest(std::min(start().longitude(), end().longitude()),
                           std::min(start().latitude(), end().latitude()));
  return BoundingBox(northEast, southWest);
}

GeoPoint GeoLine::centre() const {
  return GeoPoint((start().longitude() + end().longitude()) / 2,
                  (start().latitude() + end().latitude()) / 2);
}

GeoLine GeoLine::translate(double distance, double bearingDegree) const {
  return GeoLine(start().translate(distance, bearingDegree),
                 end().translate(distance, bearingDegree));
}

std::string GeoLine::description() const {
  return "GeoLine(start:" + start().description() + ", end:" + end().description() + ")";
}

}  // namespace zanthe
