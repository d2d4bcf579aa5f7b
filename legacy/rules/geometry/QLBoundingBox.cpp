#include "legacy/rules/geometry/QLBoundingBox.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/geometry/internal/TwoPassDistance.hpp"

namespace zanthe {

QLBoundingBox::QLBoundingBox(double north, double west, double south, double east)
    : northEast_(east, north), southWest_(west, south) {
  clearCaches();
}

QLBoundingBox::QLBoundingBox(const QLPoint& northEast, const QLPoint& southWest)
    : northEast_(northEast), southWest_(southWest) {
  clearCaches();
}

QLBoundingBox::QLBoundingBox(const QLCoordinateRegion& region)
    : QLBoundingBox(region.center.latitude + region.span.latitudeDelta / 2,
                    region.center.longitude - region.span.longitudeDelta / 2,
                    region.center.latitude - region.span.latitudeDelta / 2,
                    region.center.longitude + region.span.longitudeDelta / 2) {}

QLBoundingBox QLBoundingBox::fromNorthEastCoordinate(const LocationCoordinate2D& northEast,
                                                     const LocationCoordinate2D& southEast) {
  return QLBoundingBox(northEast.latitude, northEast.longitude, southEast.latitude,
                       northEast.longitude);
}

void QLBoundingBox::setNorth(double north) {
  northEast_.setLatitude(north);
  clearCaches();
}
void QLBoundingBox::setSouth(double south) {
  southWest_.setLatitude(south);
  clearCaches();
}
void QLBoundingBox::setEast(double east) {
  northEast_.setLongitude(east);
  clearCaches();
}
void QLBoundingBox::setWest(double west) {
  southWest_.setLongitude(west);
  clearCaches();
}

void QLBoundingBox::clearCaches() {
  centroid_ = QLPoint((west() + east()) / 2, (north() + south()) / 2);
  corners_ = {northWest(), northEast_, southEast(), southWest_};
}

QLCoordinateRegion QLBoundingBox::coordinateRegion() const {
  return {centroid_.coordinate(), {latitudeSpan(), longitudeSpan()}};
}

QLPolygon QLBoundingBox::polygon() const {
  return QLPolygon({corners_.begin(), corners_.end()});
}

bool QLBoundingBox::valid() const {
  const bool finite = std::isfinite(north()) && std::isfinite(south()) && std::isfinite(east()) &&
                      std::isfinite(west());
  return finite && north() >= south() && east() >= west() && north() <= 90 && south() >= -90;
}

bool QLBoundingBox::containsCoordinate(const LocationCoordinate2D& c) const {
  return c.latitude >= south() && c.latitude <= north() && c.longitude >= west() &&
         c.longitude <= east();
}

QLBoundingBox QLBoundingBox::unionedWith(const QLBoundingBox& other) const {
  return QLBoundingBox(std::max(north(), other.north()), std::min(west(), other.west()),
                       std::min(south(), other.south()), std::max(east(), other.east()));
}

void QLBoundingBox::translateWithBearing(double bearingDegrees, double distance) {
  northEast_.translateWithBearing(bearingDegrees, distance);
  southWest_.translateWithBearing(bearingDegrees, distance);
  clearCaches();
}

std::unique_ptr<QLGeometry> QLBoundingBox::deepCopy() const {
  return std::make_unique<QLBoundingBox>(*this);
}

std::string QLBoundingBox::description() const {
  return fmt::format("QLBoundingBox(north {}, west {}, south {}, east {})", north(), west(),
                     south(), east());
}

double QLBoundingBox::distanceToPoint(const QLPoint& point) const {
  double m = -1;
  QLEnumerateBoxEdges(*this, [&](const QLPoint& start, const QLPoint& end, bool& stop) {
    const double d = QLSegmentDistanceToPoint(start, end, point);
    if (m < 0 || d < m) m = d;
    stop = m <= kQLEpsilon;
  });
  return m;
}

double QLBoundingBox::distanceToCircle(const QLCircle& circle) const {
  return circle.distanceToBox(*this);
}

double QLBoundingBox::distanceToBox(const QLBoundingBox& box) const {
  const auto edges = [](const QLBoundingBox& b) {
    return [&b](auto&& block) { QLEnumerateBoxEdges(b, block); };
  };
  const auto corners = [](const QLBoundingBox& b) {
    return [&b](auto&& block) { b.enumerateVerticesWithBlock(block); };
  };
  auto edgesA = edges(*this), edgesB = edges(box);
  auto cornersA = corners(*this), cornersB = corners(box);
  return internal::twoPassDistance(edgesA, cornersB, edgesB, cornersA);
}

double QLBoundingBox::distanceToPolygonal(const QLPolygonal& polygonal) const {
  auto boxEdges = [this](auto&& block) { QLEnumerateBoxEdges(*this, block); };
  auto boxCorners = [this](auto&& block) { enumerateVerticesWithBlock(block); };
  auto edges = [&polygonal](auto&& block) { QLEnumeratePolygonalEdges(polygonal, block); };
  auto vertices = [&polygonal](auto&& block) { polygonal.enumerateVerticesWithBlock(block); };
  return internal::twoPassDistance(boxEdges, vertices, edges, boxCorners);
}

bool QLBoundingBox::intersectsPoint(const QLPoint& point) const {
  return containsCoordinate(point.coordinate());
}

bool QLBoundingBox::intersectsCircle(const QLCircle& circle) const {
  return circle.intersectsBox(*this);
}

bool QLBoundingBox::intersectsBox(const QLBoundingBox& box) const {
  return south() <= box.north() && box.south() <= north() && west() <= box.east() &&
         box.west() <= east();
}

bool QLBoundingBox::intersectsPolygonal(const QLPolygonal& polygonal) const {
  return polygonal.intersectsBox(*this);
}

}  // namespace zanthe
