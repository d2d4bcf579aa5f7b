// GeoPoint: a geographic point in decimal degrees, and the spherical formulas every distance of
// the system is measured with (haversine distance, initial bearing, destination point).
//
//   GeoPoint a(10.0, 50.0), b(10.1, 50.0);  // longitude first
//   double metres = a.distanceTo(b);
//
// Distances are metres on a sphere of radius kEarthRadiusMeters; bearings are radians clockwise
// from north unless a name says degrees. Coordinates are stored as given: no range check, no
// wrapping at the antimeridian. A point is one of the five shapes a `Geometry` holds.
#pragma once

#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <limits>
#include <numbers>
#include <string>

#include "platform/Location.hpp"
#include "platform/json/Decoder.hpp"
#include "platform/json/Encoder.hpp"

namespace zanthe {

class BoundingBox;
class GeoCircle;
class Geometry;
class Polygonal;

// Two shapes closer than this many metres count as touching (2^-52).
inline constexpr double kGeometryEpsilon = std::numeric_limits<double>::epsilon();
// The distance of nothing measured: the largest finite double.
inline constexpr double kNoDistance = std::numeric_limits<double>::max();

// (x · π) / 180, multiplied first.
template <std::floating_point T>
constexpr T degreesToRadians(T x) {
  return (x * std::numbers::pi_v<T>) / T(180);
}
// (x · 180) / π, multiplied first.
template <std::floating_point T>
constexpr T radiansToDegrees(T x) {
  return (x * T(180)) / std::numbers::pi_v<T>;
}
// Folds an angle into one turn: [0, 2π) for x ≥ 0, (0, 2π] for x < 0, so a negative whole turn
// gives 2π, not 0.
double radianModulus(double x);

class GeoPoint {
 public:
  static constexpr double kEarthRadiusMeters = 6371000.0;

  GeoPoint(double longitude, double latitude) : longitude_(longitude), latitude_(latitude) {}
  // The platform coordinate unchanged (no range check).
  explicit GeoPoint(const LocationCoordinate2D& coordinate)
      : longitude_(coordinate.longitude), latitude_(coordinate.latitude) {}

  LocationCoordinate2D location() const { return {latitude_, longitude_}; }

  double longitude() const { return longitude_; }
  double latitude() const { return latitude_; }

  // Great-circle (haversine) distance in metres. Nearly antipodal points give half the
  // circumference, never NaN.
  double distanceTo(const GeoPoint& other) const;
  double distanceTo(const GeoCircle& circle) const;
  // To the nearest edge of the shape (also from inside an area).
  double distanceTo(const Polygonal& shape) const;
  double distanceTo(const Geometry& geometry) const;

  // Initial bearing towards `other` in (−π, π]: 0 north, π/2 east, −π/2 west.
  double bearingRadian(const GeoPoint& other) const;
  // The point reached after `distance` metres along the great circle starting at `bearingDegree`.
  // The longitude is not wrapped: crossing the antimeridian eastwards gives values above 180.
  GeoPoint translate(double distance, double bearingDegree) const;

  // A point never intersects another point, not even an equal one.
  bool intersects(const GeoPoint& other) const;
  bool intersects(const GeoCircle& circle) const;
  bool intersects(const Polygonal& shape) const;
  bool intersects(const Geometry& geometry) const;

  // A box of zero size at the point.
  BoundingBox boundingBox() const;
  double smallestCrossSectionalDistance() const { return 0.0; }
  GeoPoint centre() const { return *this; }
  std::size_t hashValue() const;

  // {"type": "Point", "coordinates": [longitude, latitude]}; "type" is not read.
  static GeoPoint decode(const json::Decoder& decoder);
  json::Value encode() const;

  // "GeoPoint(longitude:10.0, latitude:50.0)".
  std::string description() const;

  // Latitudes compared first, then longitudes, as doubles.
  bool operator==(const GeoPoint& other) const {
    return latitude_ == other.latitude_ && longitude_ == other.longitude_;
  }
  // Orders by the Euclidean norm of the degree pair; distinct points of equal norm are neither
  // less nor greater than each other.
  bool operator<(const GeoPoint& other) const;
  bool operator>(const GeoPoint& other) const { return other < *this; }
  bool operator<=(const GeoPoint& other) const { return !(other < *this); }
  bool operator>=(const GeoPoint& other) const { return !(*this < other); }

 private:
  double longitude_;
  double latitude_;
};

// Writes the description.
std::ostream& operator<<(std::ostream& out, const GeoPoint& point);

}  // namespace zanthe

template <>
struct std::hash<zanthe::GeoPoint> {
  std::size_t operator()(const zanthe::GeoPoint& p) const noexcept { return p.hashValue(); }
};
