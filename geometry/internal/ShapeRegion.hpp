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

// Whether the shape can be on the earth: every coordinate finite with latitudes in [-90, 90] and
// longitudes within two turns of 0 (translated shapes run past ±180), a circle's radius finite and
// not negative, and at least one vertex. Only such shapes get a region, and only such references
// are bounded: beyond these the rounding of the unit vectors outgrows the regions' margin.
bool isOnEarth(const Geometry& geometry);
// Nothing for a shape that is not on the earth (see above).
std::optional<ShapeRegion> shapeRegion(const Geometry& geometry);
ShapeRegion pointRegion(const Vector& point);
// A great-circle distance in metres that no two points of the regions can undercut.
double lowerBoundMeters(const ShapeRegion& a, const ShapeRegion& b);
// The same for two points a chord (unit sphere) apart or further.
double chordToLowerBoundMeters(double chord);

}  // namespace zanthe::internal
