/*
 * Answers distance and overlap questions for one point by handing them on. Point-to-point
 * measurements go to the haversine functions, while a circle, box or polygonal is asked through
 * its own methods. For a box or closed polygonal, containment is tested before distance, so a
 * point inside reports 0 and not its distance to the outline. The stored coordinate is the only
 * state.
 */
#include "legacy/rules/geometry/QLPoint.hpp"

#include <fmt/format.h>
#include <functional>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {

std::string QLPoint::latitudeString() const {
  return fmt::format("{}", latitude());
}
std::string QLPoint::longitudeString() const {
  return fmt::format("{}", longitude());
}

// Points that compare equal hash alike, 0.0 and -0.0 included, because std::hash gives equal keys
// equal values. The shifts make the mix depend on the order of the two coordinates.
std::size_t QLPoint::hash() const {
  const std::size_t h = std::hash<double>{}(coordinate_.latitude);
  return h ^
         (std::hash<double>{}(coordinate_.longitude) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

double QLPoint::distanceToCoordinate(const LocationCoordinate2D& coordinate) const {
  return QLHaversineDistanceCoords(coordinate_, coordinate);
}

QLBoundingBox QLPoint::boundingBox() const {
  return QLBoundingBox(*this, *this);
}

void QLPoint::translateWithBearing(double bearingDegrees, double distance) {
  coordinate_ = QLCoordinateForBearingDegreesDistance(coordinate_, bearingDegrees, distance);
}

std::unique_ptr<QLGeometry> QLPoint::deepCopy() const {
  return std::make_unique<QLPoint>(*this);
}

std::string QLPoint::description() const {
  return fmt::format("QLPoint(longitude {}, latitude {})", longitude(), latitude());
}

double QLPoint::distanceToPoint(const QLPoint& point) const {
  return QLHaversineDistancePoints(*this, point);
}

double QLPoint::distanceToCircle(const QLCircle& circle) const {
  return circle.distanceToPoint(*this);
}

double QLPoint::distanceToBox(const QLBoundingBox& box) const {
  return box.containsCoordinate(coordinate_) ? 0.0 : box.distanceToPoint(*this);
}

double QLPoint::distanceToPolygonal(const QLPolygonal& polygonal) const {
  // An open shape skips the containment test, as it has no inside. With no edge to measure, the
  // NaN from distanceToPoint passes through.
  if (polygonal.isClosed() && polygonal.containsPoint(*this)) return 0.0;
  return polygonal.distanceToPoint(*this);
}

bool QLPoint::intersectsPoint(const QLPoint& point) const {
  return QLHaversineDistancePoints(*this, point) <= kQLEpsilon;
}

bool QLPoint::intersectsCircle(const QLCircle& circle) const {
  return circle.intersectsPoint(*this);
}

bool QLPoint::intersectsBox(const QLBoundingBox& box) const {
  return box.containsCoordinate(coordinate_);
}

bool QLPoint::intersectsPolygonal(const QLPolygonal& polygonal) const {
  return polygonal.containsPoint(*this);
}

}  // namespace zanthe
