#include "geometry/Polygonal.hpp"

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoCircle.hpp"
#include "geometry/GeoLine.hpp"
#include "geometry/Geometry.hpp"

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

double Polygonal::edgeDistanceTo(const GeoPoint& point) const {
  double best = kNoDistance;
  anyEdge(points(), isEnclosedArea(), [&](const GeoLine& edge) {
    const double d = edge.distanceTo(point);
    if (d < best) best = d;
    return d < kGeometryEpsilon;
  });
  return best;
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
  const auto otherVertices = other.points();
  const bool otherArea = other.isEnclosedArea();
  return anyEdge(points(), isEnclosedArea(), [&](const GeoLine& edge) {
    return anyEdge(otherVertices, otherArea, [&](const GeoLine& otherEdge) {
      return edge.intersectionPoint(otherEdge).has_value();
    });
  });
}

double Polygonal::distanceTo(const GeoPoint& point) const {
  return edgeDistanceTo(point);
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
  if (!boundingBox().intersects(point)) return false;
  return windingContains(point);
}

bool Polygonal::intersects(const GeoCircle& circle) const {
  if (intersects(circle.centre())) return true;
  return anyEdge(points(), isEnclosedArea(), [&](const GeoLine& edge) {
    return edge.distanceTo(circle.centre()) - circle.radius() <= 0;
  });
}

bool Polygonal::intersects(const Polygonal& other) const {
  if (points().empty() || other.points().empty()) return false;
  if (!boundingBox().intersects(other.boundingBox())) return false;
  for (const auto& vertex : other.points()) {
    if (intersects(vertex)) return true;
  }
  // The other direction too, so that a shape lying wholly inside an area intersects it whichever
  // of the two is asked.
  for (const auto& vertex : points()) {
    if (other.intersects(vertex)) return true;
  }
  return anyEdgeCrosses(other);
}

bool Polygonal::intersects(const Geometry& geometry) const {
  if (const auto* point = geometry.getIf<GeoPoint>()) return intersects(*point);
  if (const auto* circle = geometry.getIf<GeoCircle>()) return intersects(*circle);
  return intersects(*geometry.polygonal());
}

}  // namespace zanthe
