// ShapeRegion: an axis-aligned box in the earth-centred unit-vector frame of `Vector` that holds
// every point at which a shape can meet another: its vertices and great-circle edges, a circle's
// disc, and for areas the whole longitude–latitude rectangle their point test accepts. Any two
// shapes that intersect, or a circle whose centre a shape could enclose, have overlapping regions;
// the chord distance between two regions bounds the shapes' distance from below. The boxes carry
// a small margin for the rounding of the exact tests.
//
//   auto region = shapeRegion(fence);   // nothing for shapes that cannot be bounded
//   double floor = lowerBoundMeters(*region, *shapeRegion(device));
#pragma once

#include <array>
#include <optional>

#include "geometry/Geometry.hpp"
#include "geometry/Vector.hpp"

namespace zanthe::internal {

struct ShapeRegion {
  std::array<double, 3> min;
  std::array<double, 3> max;
};

// Nothing for a shape with a coordinate or radius that is not finite, and for a polygon without
// vertices: callers test those shapes directly.
std::optional<ShapeRegion> shapeRegion(const Geometry& geometry);
ShapeRegion pointRegion(const Vector& point);
// A great-circle distance in metres that no two points of the regions can undercut.
double lowerBoundMeters(const ShapeRegion& a, const ShapeRegion& b);
// The same for two points a chord (unit sphere) apart or further.
double chordToLowerBoundMeters(double chord);

}  // namespace zanthe::internal
