// RingFrame: what a vertex shape works out once, when it is built, so that its queries need no
// trigonometry to rule out the far vertices and edges: the unit vector of each vertex (exactly as
// Vector(point) gives it, so tests built on them agree bit for bit with the GeoPoint forms), an
// upper bound of each edge's angle, and the extremes of the raw degrees.
//
//   RingFrame frame(points, /*closed=*/true);
//   double floor = frame.edgeFloor(i, pointChordTo(i), pointChordTo(i + 1));
//
// Immutable once built; shared between copies of its shape.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/GeoPoint.hpp"
#include "geometry/Vector.hpp"

namespace zanthe::internal {

struct RingFrame {
  RingFrame(std::span<const GeoPoint> points, bool closed);

  std::vector<Vector> units;
  // Upper bound (radians) of the great-circle angle of the edge from vertex i to the next.
  std::vector<double> edgeAngles;
  double widestEdgeAngle = 0;  // the greatest of edgeAngles (NaN when one is)
  // Extremes of the raw degrees as the vertex shape's bounding box takes them (NaN only when the
  // first vertex has it).
  double west = 0, east = 0, south = 0, north = 0;
  // The vertices (first of equals) that lie on those extremes, in the same order.
  std::uint32_t westVertex = 0, eastVertex = 0, southVertex = 0, northVertex = 0;
  // Whether every vertex is finite, with latitude in [-90, 90] and longitude in [-720, 720].
  bool onEarth = true;
};

// The longitude reach of a vertex on the earth: two turns, as translated shapes run past ±180.
inline constexpr double kLongitudeReach = 720;

// The chord between two unit vectors.
double chord(const Vector& a, const Vector& b);
// A floor (radians) of the angle from a point to any point of an edge, given the point's chords
// to the edge's two ends and an upper bound of the edge's angle: never above the true angle.
inline double edgeAngleFloor(double chordToStart, double chordToEnd, double edgeAngle) {
  return (chordToStart > chordToEnd ? chordToStart : chordToEnd) - edgeAngle;
}
// The unit vectors of a segment's two ends, as Vector(point) gives them. Remembered per thread for
// the last segment asked about, since one query tests the same segment against many shapes.
std::array<Vector, 2> segmentUnits(const GeoPoint& start, const GeoPoint& end);

// Where the great-circle arcs a1→a2 and b1→b2 cross (the crossing's unit vector), with ends
// touching within 2^-52; nothing for arcs on one great circle and for degenerate arcs. GeoLine's
// intersectionPoint answers with this.
std::optional<Vector> arcCrossing(const Vector& a1, const Vector& a2, const Vector& b1,
                                  const Vector& b2);
// Whether a floor (radians) proves a distance computed by the exact formulas to exceed `metres`,
// with room for their rounding.
bool angleFloorExceeds(double floorRadians, double metres);

}  // namespace zanthe::internal
