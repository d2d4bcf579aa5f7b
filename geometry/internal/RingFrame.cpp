/*
 * Works out a shape's unit vectors, edge angle bounds and degree extremes once, so that queries
 * can rule out far edges from chord lengths. The bounds err upwards and NaN passes through them,
 * so a doubtful edge is kept for the exact test. The free functions work on the same unit vectors.
 */
#include "geometry/internal/RingFrame.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zanthe::internal {

RingFrame::RingFrame(std::span<const GeoPoint> points, bool closed) {
  const std::size_t n = points.size();
  units.reserve(n);
  for (const auto& p : points) units.emplace_back(p);
  if (n >= 2) {
    edgeAngles.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      // An open line of n points has n − 1 edges; a closed ring adds the one from the last vertex
      // back to the first.
      if (i + 1 == n && !closed) break;
      const double c = chord(units[i], units[i + 1 < n ? i + 1 : 0]);
      // Widened for the rounding of asin; NaN stays NaN, which rules nothing out.
      edgeAngles.push_back(2 * std::asin(std::min(c / 2, 1.0)) * (1 + 1e-12) + 1e-15);
      const double angle = edgeAngles.back();
      // Negated so that a NaN angle is taken as the widest; the second test then keeps it there.
      if (!(angle <= widestEdgeAngle) && !std::isnan(widestEdgeAngle)) widestEdgeAngle = angle;
    }
  }
  if (n == 0) return;
  south = north = points.front().latitude();
  west = east = points.front().longitude();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = points[i];
    const auto k = static_cast<std::uint32_t>(i);
    onEarth =
        onEarth && std::fabs(p.latitude()) <= 90 && std::fabs(p.longitude()) <= kLongitudeReach;
    if (p.latitude() < south) south = p.latitude(), southVertex = k;
    if (p.latitude() > north) north = p.latitude(), northVertex = k;
    if (p.longitude() < west) west = p.longitude(), westVertex = k;
    if (p.longitude() > east) east = p.longitude(), eastVertex = k;
  }
}

double chord(const Vector& a, const Vector& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::array<Vector, 2> segmentUnits(const GeoPoint& start, const GeoPoint& end) {
  // Compared bit for bit: -0.0 and 0.0 give vectors with differently signed zeros.
  using Bits = std::array<std::uint64_t, 4>;
  const Bits key{std::bit_cast<std::uint64_t>(start.longitude()),
                 std::bit_cast<std::uint64_t>(start.latitude()),
                 std::bit_cast<std::uint64_t>(end.longitude()),
                 std::bit_cast<std::uint64_t>(end.latitude())};
  thread_local Bits lastKey{};
  thread_local std::array<Vector, 2> lastUnits{};
  thread_local bool known = false;
  if (!known || key != lastKey) {
    lastUnits = {Vector(start), Vector(end)};
    lastKey = key;
    known = true;
  }
  return lastUnits;
}

std::optional<Vector> arcCrossing(const Vector& a1, const Vector& a2, const Vector& b1,
                                  const Vector& b2) {
  const Vector n1 = cross(a1, a2);
  const Vector n2 = cross(b1, b2);
  // The two great circles meet at i and −i. If the normals are exactly parallel, i is NaN, every
  // test below fails and nothing is returned.
  const Vector i = cross(n1, n2).normalize();
  // cross(n1, a1) points along the arc at a1, so i lies between the ends when s1 ≥ 0 and s2 ≤ 0.
  // For an arc along the equator from longitude 0 to 90 and i at 45, s1 ≈ 0.71 and s2 ≈ −0.71.
  const double s1 = dot(i, cross(n1, a1));
  const double s2 = dot(i, cross(n1, a2));
  const double s3 = dot(i, cross(n2, b1));
  const double s4 = dot(i, cross(n2, b2));
  constexpr double e = kGeometryEpsilon;
  if (s1 > -e && s2 < e && s3 > -e && s4 < e) return i;
  // All signs reversed means that the opposite point, −i, lies on both arcs.
  if (s1 < e && s2 > -e && s3 < e && s4 > -e) return Vector(-i.x, -i.y, -i.z);
  return std::nullopt;
}

// A NaN floor compares false, so it rules nothing out.
bool angleFloorExceeds(double floorRadians, double metres) {
  // The exact formulas are good to far better than a micrometre and a part in 10^9 of a distance.
  return floorRadians * GeoPoint::kEarthRadiusMeters * (1 - 1e-9) > metres + 1e-6;
}

}  // namespace zanthe::internal
