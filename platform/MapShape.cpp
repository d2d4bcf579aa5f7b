/*
 * Derives an anchor coordinate, a bounding rectangle and a map path from a shape's variant.
 * Circles are measured from centre and radius; polygons and polylines share one route through
 * coordinatesOf, and their rectangle is measured on the path, after projection, so it is in the
 * same map points that the path holds.
 */
#include "platform/MapShape.hpp"

#include <algorithm>
#include <cmath>

namespace zanthe {

namespace {

// A radius of -5, NaN or infinity becomes 0, which keeps the rectangle's width from turning
// negative or undefined.
double usableRadius(double radius) {
  return std::isfinite(radius) ? std::max(radius, 0.0) : 0;
}

const std::vector<LocationCoordinate2D>* coordinatesOf(const MapShape& shape) {
  if (const auto* polygon = std::get_if<MapPolygon>(&shape)) return &polygon->coordinates;
  if (const auto* line = std::get_if<MapPolyline>(&shape)) return &line->coordinates;
  return nullptr;
}

}  // namespace

LocationCoordinate2D MapShapeCoordinate(const MapShape& shape) {
  if (const auto* circle = std::get_if<MapCircle>(&shape)) return circle->center;
  // Not null here: a circle has returned above, and the other two kinds have a list.
  const auto& coordinates = *coordinatesOf(shape);
  if (coordinates.empty()) return kLocationCoordinate2DInvalid;
  LocationCoordinate2D sum{0, 0};
  for (const auto& c : coordinates) {
    sum.latitude += c.latitude;
    sum.longitude += c.longitude;
  }
  const auto n = static_cast<double>(coordinates.size());
  return {sum.latitude / n, sum.longitude / n};
}

MapRect MapShapeBoundingMapRect(const MapShape& shape) {
  if (const auto* circle = std::get_if<MapCircle>(&shape)) {
    const MapPoint center = MapPointForCoordinate(circle->center);
    const double reach =
        usableRadius(circle->radius) * MapPointsPerMeterAtLatitude(circle->center.latitude);
    // A reach of 50 gives a square 100 wide whose origin lies 50 left of and 50 above the centre.
    return {{center.x - reach, center.y - reach}, {2 * reach, 2 * reach}};
  }
  const MapPath path = MapShapePath(shape);
  if (path.points.empty()) return kMapRectNull;
  double minX = path.points.front().x, maxX = minX;
  double minY = path.points.front().y, maxY = minY;
  for (const MapPoint& p : path.points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

MapPath MapShapePath(const MapShape& shape) {
  const auto* coordinates = coordinatesOf(shape);
  if (coordinates == nullptr) return {};
  MapPath path{{}, std::holds_alternative<MapPolygon>(shape)};
  path.points.reserve(coordinates->size());
  for (const auto& c : *coordinates) path.points.push_back(MapPointForCoordinate(c));
  return path;
}

}  // namespace zanthe
