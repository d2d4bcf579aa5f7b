#include "geometry/Polygon.hpp"

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoLine.hpp"

namespace zanthe {

GeoPoint Polygon::centre() const {
  double longitudes = 0;
  double latitudes = 0;
  for (const auto& point : points_) {
    longitudes += point.longitude();
    latitudes += point.latitude();
  }
  const auto count = static_cast<double>(points_.size());
  return GeoPoint(longitudes / count, latitudes / count);
}

double Polygon::smallestCrossSectionalDistance() const {
  double best = kNoDistance;
  const auto ring = edges();
  for (const auto& point : points_) {
    for (const auto& edge : ring) {
      const double d = edge.distanceTo(point);
      if (d > kGeometryEpsilon && d < best) best = d;
    }
  }
  return best;
}

BoundingBox Polygon::boundingBox() const {
  if (points_.empty()) return BoundingBox::empty();
  double south = points_.front().latitude();
  double north = south;
  double west = points_.front().longitude();
  double east = west;
  for (const auto& point : points_) {
    if (point.latitude() < south) south = point.latitude();
    if (point.latitude() > north) north = point.latitude();
    if (point.longitude() < west) west = point.longitude();
    if (point.longitude() > east) east = point.longitude();
  }
  return BoundingBox(GeoPoint(east, north), GeoPoint(west, south));
}

Polygon Polygon::translate(double distance, double bearingDegree) const {
  std::vector<GeoPoint> moved;
  moved.reserve(points_.size());
  for (const auto& point : points_) moved.push_back(point.translate(distance, bearingDegree));
  return Polygon(std::move(moved));
}

std::string Polygon::description() const {
  std::string text = "Polygon(points:[";
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) text += ", ";
    text += points_[i].description();
  }
  return text + "])";
}

}  // namespace zanthe
