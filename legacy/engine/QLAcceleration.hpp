// QLAcceleration: one accelerometer sample as the older layer keeps it, in g.
//
//   QLAcceleration a = QLAcceleration::fromAcceleration(sample.acceleration);
//   double g = a.scalar();   // 1.0 for a device at rest
#pragma once

#include <cmath>

#include "platform/Accelerometer.hpp"

namespace zanthe {

// The Euclidean length of (x, y, z).
inline double QLScalarFrom3DVector(double x, double y, double z) {
  return std::sqrt(x * x + y * y + z * z);
}

struct QLAcceleration {
  double x = 0;
  double y = 0;
  double z = 0;

  static QLAcceleration fromAcceleration(const Acceleration& a) { return {a.x, a.y, a.z}; }
  // The magnitude of the vector.
  double scalar() const { return QLScalarFrom3DVector(x, y, z); }

  bool operator==(const QLAcceleration&) const = default;
};

}  // namespace zanthe
