#include "geometry/Polygonal.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoCircle.hpp"
#include "geometry/GeoLine.hpp"
#include "geometry/Geometry.hpp"
#include "geometry/Vector.hpp"
#include "geometry/internal/RingFrame.hpp"

namespace zanthe {

namespace {

// Calls `visit(edge)` for each edge in order until it returns true; answers whether one did.
// Walks the vertices directly so that the scans below build no edge list.
template <class Visit>
bool anyEdge(std::span<const GeoPoint> points, bool enclosedArea, Visit&& visit) {
  const std::size_t n = points.size();
  if (n < 2) return false;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (visit(GeoLine(points[i], points[i + 1]))) return true;
  }
  return enclosedArea && visit(GeoLine(points[n - 1], points[0]));
}

// The unit vectors of a shape's vertices: its frame's, or worked out here for a segment; empty for
// the shapes that have neither.
class Units {
 public:
  explicit Units(const Polygonal& shape) {
    if (const auto* frame = shape.frame()) {
      all_ = frame->units;
    } else if (const auto points = shape.points(); points.size() == 2) {
      scratch_ = internal::segmentUnits(points[0], points[1]);
      all_ = scratch_;
    }
  }
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  std::span<const Vector> all() const { return all_; }

 private:
  std::array<Vector, 2> scratch_;
  std::span<const Vector> all_;
};

// Edges with normals shorter than this (about 0.6 m long) keep the full crossing test: the test's
// tolerance grows as their normals shrink.
constexpr double kMinimumNormalSquared = 1e-14;
// How far (as a share of the normal's length, about 6 m on the earth) both ends of an edge must lie
// on one side of another edge's great circle for the two to be ruled out of crossing.
constexpr double kSideMargin = 1e-6;

// Rules out points that a segment cannot hold without its distance formulas: a point more than
// about 6 mm off the segment's great circle, or farther from both ends than the segment is long.
class SegmentProbe {
 public:
  SegmentProbe(const Vector& a, const Vector& b) : a_(a), b_(b) {
    const double c = internal::chord(a, b);
    angle_ = 2 * std::asin(std::min(c / 2, 1.0)) * (1 + 1e-12) + 1e-15;
    normal_ = cross(a, b);
    const double length = std::sqrt(dot(normal_, normal_));
    // Shorter segments' normals are too rounded to measure millimetres against.
    hasNormal_ = length > 1e-5;
    if (hasNormal_) normal_ = Vector(normal_.x / length, normal_.y / length, normal_.z / length);
  }

  bool rulesOut(const Vector& v) const {
    if (hasNormal_ && std::fabs(dot(v, normal_)) > 1e-9) return true;
    return internal::edgeAngleFloor(internal::chord(v, a_), internal::chord(v, b_), angle_) > 1e-11;
  }

 private:
  Vector a_, b_, normal_;
  double angle_ = 0;
  bool hasNormal_ = false;
};

}  // namespace

std::vector<GeoLine> Polygonal::edges() const {
  std::vector<GeoLine> result;
  const auto vertices = points();
  if (vertices.size() >= 2) result.reserve(vertices.size());
  anyEdge(vertices, isEnclosedArea(), [&](const GeoLine& edge) {
    result.push_back(edge);
    return false;
  });
  return result;
}

std::size_t Polygonal::hashValue() const {
  std::size_t hash = 0;
  for (const auto& point : points()) hash ^= point.hashValue();
  return hash;
}

// Calls `visit(edge)` in order for the edges of the shape that may come within `reach()` of `point`
// until it returns true; answers whether one did. With a frame, an edge whose floor shows it
// farther is passed over without its distance formulas.
template <class Reach, class Visit>
bool Polygonal::anyEdgeNear(const GeoPoint& point, Reach&& reach, Visit&& visit) const {
  const auto* f = frame();
  if (!f || f->edgeAngles.empty()) return anyEdge(points(), isEnclosedArea(), visit);
  const auto vertices = points();
  const std::size_t n = vertices.size();
  const Vector p(point);
  double toStart = internal::chord(p, f->units[0]);
  for (std::size_t i = 0; i < f->edgeAngles.size(); ++i) {
    const std::size_t j = i + 1 < n ? i + 1 : 0;
    const double toEnd = internal::chord(p, f->units[j]);
    const double floor = internal::edgeAngleFloor(toStart, toEnd, f->edgeAngles[i]);
    if (!internal::angleFloorExceeds(floor, reach()) && visit(GeoLine(vertices[i], vertices[j]))) {
      return true;
    }
    toStart = toEnd;
  }
  return false;
}

double Polygonal::edgeDistanceTo(const GeoPoint& point, double atMost) const {
  // An edge farther than the best so far (or than `atMost`) could change neither the least
  // distance nor the early stop.
  double best = kNoDistance;
  anyEdgeNear(
      point, [&] { return best < atMost ? best : atMost; },
      [&](const GeoLine& edge) {
        const double d = edge.distanceTo(point);
        if (d < best) best = d;
        return d < kGeometryEpsilon;
      });
  return best;
}

bool Polygonal::anyVertexWithin(const GeoPoint& point, double radius) const {
  const auto vertices = points();
  const auto* f = frame();
  const Vector p = f ? Vector(point) : Vector();
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    // A chord never exceeds its arc.
    if (f && internal::angleFloorExceeds(internal::chord(p, f->units[k]), radius)) continue;
    if (point.distanceTo(vertices[k]) <= radius) return true;
  }
  return false;
}

bool Polygonal::anyEdgeWithin(const GeoPoint& point, double radius) const {
  return anyEdgeNear(
      point, [radius] { return radius; },
      [&](const GeoLine& edge) { return edge.distanceTo(point) <= radius; });
}

bool Polygonal::boxHolds(const GeoPoint& point) const {
  const auto* f = frame();
  if (!f) return boundingBox().intersects(point);
  const double x = point.longitude();
  const double y = point.latitude();
  return f->south <= y && y < f->north && f->west <= x && x < f->east;
}

bool Polygonal::holdsAnyVertexOf(const Polygonal& held, std::span<const Vector> ends,
                                 std::span<const Vector> units) const {
  const auto vertices = held.points();
  if (isEnclosedArea() || points().size() != 2) {
    for (const auto& vertex : vertices) {
      if (intersects(vertex)) return true;
    }
    return false;
  }
  // A segment holds only points within kGeometryEpsilon of it: rule out the others cheaply first.
  if (ends.size() != 2) {
    for (const auto& vertex : vertices) {
      if (intersects(vertex)) return true;
    }
    return false;
  }
  const SegmentProbe probe(ends[0], ends[1]);
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    if (units.size() == vertices.size() && probe.rulesOut(units[k])) continue;
    if (intersects(vertices[k])) return true;
  }
  return false;
}

double Polygonal::distanceToVerticesOf(const Polygonal& other) const {
  double best = kNoDistance;
  const auto vertices = other.points();
  anyEdge(points(), isEnclosedArea(), [&](const GeoLine& edge) {
    for (const auto& vertex : vertices) {
      const double d = edge.distanceTo(vertex);
      if (d < best) best = d;
      if (d < kGeometryEpsilon) return true;
    }
    return false;
  });
  return best;
}

bool Polygonal::anyEdgeCrosses(const Polygonal& other) const {
  const Units mine(*this);
  const Units theirs(other);
  return anyEdgeCrosses(other, mine.all(), theirs.all());
}

bool Polygonal::anyEdgeCrosses(const Polygonal& other, std::span<const Vector> a,
                               std::span<const Vector> b) const {
  const auto otherVertices = other.points();
  const bool otherArea = other.isEnclosedArea();
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  if (n == points().size() && m == otherVertices.size()) {
    // The crossing test on the vertices' unit vectors, each worked out once rather than per edge.
    if (n < 2 || m < 2) return false;
    const std::size_t edgesA = isEnclosedArea() ? n : n - 1;
    const std::size_t edgesB = otherArea ? m : m - 1;
    for (std::size_t i = 0; i < edgesA; ++i) {
      const Vector& a1 = a[i];
      const Vector& a2 = a[i + 1 < n ? i + 1 : 0];
      // An edge whose two ends lie clearly on one side of this edge's great circle cannot cross
      // it (for edges long enough that the crossing test's tolerance stays far below that margin).
      const Vector n1 = cross(a1, a2);
      const double n1Squared = dot(n1, n1);
      const bool canRuleOut = n1Squared > kMinimumNormalSquared;
      const double margin = kSideMargin * std::sqrt(n1Squared);
      double side = dot(b[0], n1);
      for (std::size_t k = 0; k < edgesB; ++k) {
        const Vector& b2 = b[k + 1 < m ? k + 1 : 0];
        const double nextSide = dot(b2, n1);
        const bool oneSide = canRuleOut && ((side > margin && nextSide > margin) ||
                                            (side < -margin && nextSide < -margin));
        side = nextSide;
        if (oneSide) {
          const Vector n2 = cross(b[k], b2);
          if (dot(n2, n2) > kMinimumNormalSquared) continue;
        }
        if (internal::arcCrossing(a1, a2, b[k], b2)) return true;
      }
    }
    return false;
  }
  return anyEdge(points(), isEnclosedArea(), [&](const GeoLine& edge) {
    return anyEdge(otherVertices, otherArea, [&](const GeoLine& otherEdge) {
      return edge.intersectionPoint(otherEdge).has_value();
    });
  });
}

double Polygonal::distanceTo(const GeoPoint& point) const {
  return edgeDistanceTo(point);
}

double Polygonal::distanceTo(const GeoPoint& point, double atMost) const {
  return edgeDistanceTo(point, atMost);
}

double Polygonal::distanceTo(const Polygonal& other) const {
  // Measuring only one shape's vertices against the other's edges would leave two shapes whose
  // edges cross (or one lying inside the other) at a positive distance; take both directions and
  // answer 0 for crossing edges.
  const double forward = distanceToVerticesOf(other);
  if (forward < kGeometryEpsilon) return forward;
  const double backward = other.distanceToVerticesOf(*this);
  if (backward < kGeometryEpsilon) return backward;
  if (anyEdgeCrosses(other)) return 0.0;
  return backward < forward ? backward : forward;
}

double Polygonal::distanceTo(const GeoCircle& circle) const {
  return circle.distanceTo(*this);
}

double Polygonal::distanceTo(const Geometry& geometry) const {
  if (const auto* shape = geometry.polygonal()) return distanceTo(*shape);
  if (const auto* circle = geometry.getIf<GeoCircle>()) return distanceTo(*circle);
  return distanceTo(*geometry.getIf<GeoPoint>());
}

bool Polygonal::windingContains(const GeoPoint& point) const {
  const auto vertices = points();
  const std::size_t n = vertices.size();
  const double x = point.longitude();
  const double y = point.latitude();
  int winding = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const GeoPoint& a = vertices[i];
    const GeoPoint& b = vertices[i + 1 < n ? i + 1 : 0];
    const double side = (b.longitude() - a.longitude()) * (y - a.latitude()) -
                        (x - a.longitude()) * (b.latitude() - a.latitude());
    if (a.latitude() <= y) {
      if (b.latitude() > y && side > 0) ++winding;
    } else if (b.latitude() <= y && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

bool Polygonal::intersects(const GeoPoint& point) const {
  if (!isEnclosedArea()) return edgeDistanceTo(point) < kGeometryEpsilon;
  if (points().empty()) return false;
  if (!boxHolds(point)) return false;
  return windingContains(point);
}

bool Polygonal::intersects(const GeoCircle& circle) const {
  if (intersects(circle.centre())) return true;
  // d - r <= 0 and d <= r agree for every pair of doubles.
  return anyEdgeWithin(circle.centre(), circle.radius());
}

bool Polygonal::intersects(const Polygonal& other) const {
  if (points().empty() || other.points().empty()) return false;
  if (!boundingBox().intersects(other.boundingBox())) return false;
  // Either shape holding a vertex of the other (both directions, so that a shape lying wholly
  // inside an area intersects it whichever of the two is asked), or two edges crossing. The three
  // tests are pure, so they run cheapest first: an area's point test, the crossings, and last a
  // path's distance test.
  // An area's point test is planar and needs no unit vectors (a segment's cost trigonometry).
  if (isEnclosedArea() && holdsAnyVertexOf(other, {}, {})) return true;
  if (other.isEnclosedArea() && other.holdsAnyVertexOf(*this, {}, {})) return true;
  const Units mine(*this);
  const Units theirs(other);
  if (anyEdgeCrosses(other, mine.all(), theirs.all())) return true;
  if (!isEnclosedArea() && holdsAnyVertexOf(other, mine.all(), theirs.all())) return true;
  return !other.isEnclosedArea() && other.holdsAnyVertexOf(*this, theirs.all(), mine.all());
}

bool Polygonal::intersects(const Geometry& geometry) const {
  if (const auto* point = geometry.getIf<GeoPoint>()) return intersects(*point);
  if (const auto* circle = geometry.getIf<GeoCircle>()) return intersects(*circle);
  return intersects(*geometry.polygonal());
}

}  // namespace zanthe
