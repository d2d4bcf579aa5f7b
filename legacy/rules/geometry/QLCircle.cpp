#include "legacy/rules/geometry/QLCircle.hpp"

#include <fmt/format.h>
#include <cmath>
#include <functional>

#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {

QLCircle::QLCircle(const QLPoint& center, double radius) : center_(center), radius_(radius) {
  updateBoundingBox();
}

void QLCircle::updateBoundingBox() {
  const double dLat = QLDegreesFromRadians(radius_ / QLEarthRadiusInMeters);
  const double north = center_.latitude() + dLat;
  const double south = center_.latitude() - dLat;
  const double cosLat = std::cos(QLRadiansFromDegrees(center_.latitude()));
  double west = -180;
  double east = 180;
  if (north < 90 && south > -90 && cosLat > 0) {
    const double dLon = dLat / cosLat;
    west = center_.longitude() - dLon;
    east = center_.longitude() + dLon;
  }
  boundingBox_ = QLBoundingBox(north, west, south, east);
}

std::size_t QLCircle::hash() const {
  return center_.hash() ^ (std::hash<double>{}(radius_) << 1);
}

void QLCircle::translateWithBearing(double bearingDegrees, double distance) {
  center_.translateWithBearing(bearingDegrees, distance);
  updateBoundingBox();
}

std::unique_ptr<QLGeometry> QLCircle::deepCopy() const {
  return std::make_unique<QLCircle>(*this);
}

std::string QLCircle::description() const {
  return fmt::format("QLCircle(center {}, radius {} m)", center_.description(), radius_);
}

double QLCircle::distanceToPoint(const QLPoint& point) const {
  return QLHaversineDistancePoints(center_, point) - radius_;
}

double QLCircle::distanceToCircle(const QLCircle& circle) const {
  return QLHaversineDistancePoints(center_, circle.center_) - radius_ - circle.radius_;
}

double QLCircle::distanceToBox(const QLBoundingBox& box) const {
  return center_.distanceToBox(box) - radius_;
}

double QLCircle::distanceToPolygonal(const QLPolygonal& polygonal) const {
  return center_.distanceToPolygonal(polygonal) - radius_;
}

bool QLCircle::intersectsPoint(const QLPoint& point) const {
  return QLHaversineDistancePoints(center_, point) <= radius_;
}

bool QLCircle::intersectsCircle(const QLCircle& circle) const {
  return QLHaversineDistancePoints(center_, circle.center_) <= radius_ + circle.radius_;
}

bool QLCircle::intersectsBox(const QLBoundingBox& box) const {
  return box.containsCoordinate(center_.coordinate()) || box.distanceToPoint(center_) <= radius_;
}

bool QLCircle::intersectsPolygonal(const QLPolygonal& polygonal) const {
  return polygonal.intersectsCircle(*this);
}

bool QLCircle::isEnclosedByPoint(const QLPoint& point) const {
  return radius_ <= kQLEpsilon && QLHaversineDistancePoints(center_, point) <= kQLEpsilon;
}

bool QLCircle::isEnclosedByCircle(const QLCircle& circle) const {
  return QLHaversineDistancePoints(center_, circle.center_) + radius_ <= circle.radius_;
}

bool QLCircle::isEnclosedByBox(const QLBoundingBox& box) const {
  return box.containsCoordinate(center_.coordinate()) && box.distanceToPoint(center_) > radius_;
}

bool QLCircle::isEnclosedByPolygon(const QLPolygonal& polygon) const {
  return polygon.isClosed() && polygon.containsPoint(center_) && !intersectsPolygonalEdges(polygon);
}

bool QLCircle::containsAnyVertexOf(const QLPolygonal& polygonal) const {
  bool found = false;
  polygonal.enumerateVerticesWithBlock([&](const QLPoint& vertex, bool& stop) {
    found = QLHaversineDistancePoints(center_, vertex) <= radius_;
    stop = found;
  });
  return found;
}

bool QLCircle::intersectsPolygonalEdges(const QLPolygonal& polygonal) const {
  return polygonal.anyEdgeDistanceTo(center_, [this](double d) { return d <= radius_; });
}

}  // namespace zanthe
