/*
 * Maps degrees to unit vectors and back (x = cos φ cos λ, y = cos φ sin λ, z = sin φ) and supplies
 * the products that arc crossings are built from.
 */
#include "geometry/Vector.hpp"

#include <cmath>

namespace zanthe {

Vector::Vector(const GeoPoint& point) {
  const double lambda = degreesToRadians(point.longitude());
  const double phi = degreesToRadians(point.latitude());
  const double cosPhi = std::cos(phi);
  x = cosPhi * std::cos(lambda);
  y = cosPhi * std::sin(lambda);
  z = std::sin(phi);
}

GeoPoint Vector::point() const {
  // Rounding can leave z a hair past ±1, where asin would give NaN.
  const double upper = z < 1 ? z : 1.0;
  const double c = upper >= -1 ? upper : -1.0;
  // Longitude depends only on the ratio and signs of x and y, so unlike latitude it is right at
  // any vector length.
  return GeoPoint(radiansToDegrees(std::atan2(y, x)), radiansToDegrees(std::asin(c)));
}

Vector Vector::normalize() const {
  const double n = std::sqrt(x * x + y * y + z * z);
  return Vector(x / n, y / n, z / n);
}

Vector Vector::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  return Vector(object.decode<double>(kXKey), object.decode<double>(kYKey),
                object.decode<double>(kZKey));
}

json::Value Vector::encode() const {
  return json::KeyedEncoder().encode(kXKey, x).encode(kYKey, y).encode(kZKey, z).value();
}

double dot(const Vector& a, const Vector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector cross(const Vector& a, const Vector& b) {
  return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace zanthe
