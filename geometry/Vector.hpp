// Vector: a Cartesian vector in an earth-centred frame on the unit sphere (x through latitude 0
// longitude 0, y through longitude 90 east, z through the North Pole). Segment crossings are found
// with it: points become unit vectors, great circles their normals.
//
//   Vector n = cross(Vector(a), Vector(b));  // normal of the great circle through a and b
//   GeoPoint p = n.normalize().point();
#pragma once

#include <string_view>

#include "geometry/GeoPoint.hpp"

namespace zanthe {

struct Vector {
  static constexpr std::string_view kXKey = "x";
  static constexpr std::string_view kYKey = "y";
  static constexpr std::string_view kZKey = "z";

  double x = 0;
  double y = 0;
  double z = 0;

  Vector() = default;
  Vector(double x, double y, double z) : x(x), y(y), z(z) {}
  // The unit vector of the point.
  explicit Vector(const GeoPoint& point);

  // The point in the vector's direction. The latitude reads `z` as it stands (clamped into
  // [−1, 1], NaN taken as 1), so it is right only for unit vectors.
  GeoPoint point() const;
  // Divided by its length; the zero vector gives NaN components.
  Vector normalize() const;

  // {"x": number, "y": number, "z": number}, all three required.
  static Vector decode(const json::Decoder& decoder);
  json::Value encode() const;

  bool operator==(const Vector&) const = default;
};

// a ⋅ b, summed x, y, z in that order.
double dot(const Vector& a, const Vector& b);
// a ⨯ b, right-handed: cross(x axis, y axis) is the z axis.
Vector cross(const Vector& a, const Vector& b);

}  // namespace zanthe
