// QLPoint: a geographic point of the older layer, latitude and longitude in degrees. Constructors
// take the longitude first.
//
//   QLPoint p(10.0, 50.0);            // longitude 10, latitude 50
//   double metres = p.distanceToPoint(QLPoint(10.0, 51.0));
//
// Coordinates are stored as given: no range check, no wrapping at the antimeridian. A plain value:
// copying copies the coordinate.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "legacy/rules/geometry/QLGeometry.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLPoint final : public QLGeometry {
 public:
  // The properties the object-graph notation reads and writes.
  static constexpr std::array<std::string_view, 2> kProperties{"latitude", "longitude"};

  QLPoint() = default;
  QLPoint(double longitude, double latitude) : coordinate_{latitude, longitude} {}
  explicit QLPoint(const LocationCoordinate2D& coordinate) : coordinate_(coordinate) {}
  QLPoint(const QLPoint&) = default;
  QLPoint& operator=(const QLPoint&) = default;
  static QLPoint pointWithLongitude(double longitude, double latitude) {
    return QLPoint(longitude, latitude);
  }

  QLGeometryKind kind() const override { return QLGeometryKind::point; }

  const LocationCoordinate2D& coordinate() const { return coordinate_; }
  double latitude() const { return coordinate_.latitude; }
  double longitude() const { return coordinate_.longitude; }
  void setLatitude(double latitude) { coordinate_.latitude = latitude; }
  void setLongitude(double longitude) { coordinate_.longitude = longitude; }
  std::string latitudeString() const;
  std::string longitudeString() const;

  // Both coordinates exactly equal.
  bool isEqualToPoint(const QLPoint& other) const {
    return coordinate_.latitude == other.coordinate_.latitude &&
           coordinate_.longitude == other.coordinate_.longitude;
  }
  bool operator==(const QLPoint& other) const { return isEqualToPoint(other); }
  std::size_t hash() const;
  // Latitude and longitude both exactly 0.
  bool isOrigin() const { return coordinate_.latitude == 0 && coordinate_.longitude == 0; }
  double distanceToCoordinate(const LocationCoordinate2D& coordinate) const;

  QLBoundingBox boundingBox() const override;
  QLPoint centroid() const override { return *this; }
  void translateWithBearing(double bearingDegrees, double distance) override;
  std::unique_ptr<QLGeometry> deepCopy() const override;
  std::string description() const override;

  double distanceToPoint(const QLPoint& point) const override;
  // Signed: negative inside the circle.
  double distanceToCircle(const QLCircle& circle) const override;
  // 0 inside the box, else the distance to its outline.
  double distanceToBox(const QLBoundingBox& box) const override;
  // 0 inside a closed polygonal, else the distance to its outline.
  double distanceToPolygonal(const QLPolygonal& polygonal) const override;

  // Within kQLEpsilon metres.
  bool intersectsPoint(const QLPoint& point) const override;
  bool intersectsCircle(const QLCircle& circle) const override;
  bool intersectsBox(const QLBoundingBox& box) const override;
  bool intersectsPolygonal(const QLPolygonal& polygonal) const override;

 private:
  LocationCoordinate2D coordinate_;
};

}  // namespace zanthe
