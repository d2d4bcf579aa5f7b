// Polygonal: the shapes given by an ordered list of vertices — the segment (`GeoLine`), the area
// ring (`Polygon`) and the longitude–latitude box (`BoundingBox`) — and the operations they share:
// edges, hash value, distances and intersection tests.
//
//   Polygon square({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});
//   bool inside = square.intersects(GeoPoint(0.5, 0.5));  // true
//
// A sealed hierarchy: its constructors are private and only those three shapes derive from it, so
// no other kind of vertex shape can be built. Every shape is an immutable value; all operations are
// pure and may run on several threads at once.
//
// Distances are measured to the edges only: a point inside an area is at the distance of the
// nearest edge, not at 0. A shape without vertices has no edges, lies at kNoDistance from
// everything and intersects nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/json/Decoder.hpp"
#include "platform/json/Encoder.hpp"

#include "geometry/GeoPoint.hpp"
#include "geometry/Vector.hpp"

namespace zanthe {

namespace internal {
struct RingFrame;
}

class GeoLine;
class Polygon;

class Polygonal {
 public:
  virtual ~Polygonal() = default;

  // The vertices in order.
  virtual std::span<const GeoPoint> points() const = 0;
  // True when the vertices bound an area (a closed ring), false for an open path.
  virtual bool isEnclosedArea() const = 0;
  virtual BoundingBox boundingBox() const = 0;
  virtual std::string description() const = 0;
  // The shape's JSON object (a box with its own "northEast"/"southWest" keys).
  virtual json::Value encode() const = 0;
  // That object as compact text, for debugging.
  std::string toGeoJson() const;

  // One edge from each vertex to the next; areas also get the closing edge from the last vertex
  // back to the first. Fewer than two vertices give no edges at all. Rebuilt at every call.
  std::vector<GeoLine> edges() const;
  // The exclusive-or of the vertices' hashes: independent of their order, and two equal vertices
  // cancel out.
  std::size_t hashValue() const;

  double distanceTo(const GeoPoint& point) const;
  // The same distance when it is at most `atMost`; otherwise some value above `atMost`. Lets a
  // search for the nearest shape pass over the edges that cannot beat what it has.
  double distanceTo(const GeoPoint& point, double atMost) const;
  // Whether some vertex, or some edge, lies at most `radius` from `point` (as distanceTo
  // measures each).
  bool anyVertexWithin(const GeoPoint& point, double radius) const;
  bool anyEdgeWithin(const GeoPoint& point, double radius) const;
  // Zero when the two shapes' edges cross; otherwise the least distance from either shape's
  // vertices to the other's edges.
  double distanceTo(const Polygonal& other) const;
  double distanceTo(const GeoCircle& circle) const;
  double distanceTo(const Geometry& geometry) const;

  // An open path holds the points within kGeometryEpsilon of it. An area holds a point inside its
  // own bounding box (half-open: the greatest latitude and longitude are outside) that the ring,
  // taken as a plane path in raw degrees, contains under the non-zero winding rule.
  bool intersects(const GeoPoint& point) const;
  // True when the centre is held (above) or an edge comes within the radius of it.
  bool intersects(const GeoCircle& circle) const;
  // True when the bounding boxes overlap strictly and a vertex of either shape is held by the
  // other, or two edges cross. A segment wholly inside an area therefore intersects it.
  bool intersects(const Polygonal& other) const;
  bool intersects(const Geometry& geometry) const;

  // What a polygon works out once from its vertices; nothing for the other shapes.
  virtual const internal::RingFrame* frame() const { return nullptr; }

 private:
  friend class GeoLine;
  friend class Polygon;
  friend class BoundingBox;

  Polygonal() = default;
  Polygonal(const Polygonal&) = default;
  Polygonal& operator=(const Polygonal&) = default;

  // Distance from `point` to the nearest edge, stopping at the first edge closer than
  // kGeometryEpsilon; edges that cannot come within `atMost` may be passed over.
  double edgeDistanceTo(const GeoPoint& point, double atMost = kNoDistance) const;
  template <class Reach, class Visit>
  bool anyEdgeNear(const GeoPoint& point, Reach&& reach, Visit&& visit) const;
  // Whether `point` lies within the shape's bounding box (half-open, as BoundingBox holds points).
  bool boxHolds(const GeoPoint& point) const;
  // Whether some vertex of `held` lies in this shape (as intersects(GeoPoint) says), given both
  // shapes' vertex unit vectors where they are known (an empty span where not).
  bool holdsAnyVertexOf(const Polygonal& held, std::span<const Vector> ownUnits,
                        std::span<const Vector> heldUnits) const;
  // The least distance from `other`'s vertices to this shape's edges, with the same early stop.
  double distanceToVerticesOf(const Polygonal& other) const;
  bool anyEdgeCrosses(const Polygonal& other) const;
  bool anyEdgeCrosses(const Polygonal& other, std::span<const Vector> ownUnits,
                      std::span<const Vector> otherUnits) const;
  // The non-zero winding test of the ring in raw degrees, without the bounding-box pre-check.
  bool windingContains(const GeoPoint& point) const;
};

}  // namespace zanthe
