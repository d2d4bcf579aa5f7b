/*
 * Implements the shapes made of vertices, keeping values derived from the list so that repeated
 * queries stay cheap. Every change to the vertices ends in updateCaches, which stores the edge
 * bearings, centroid, box and reach; the point queries then read them through anyEdgeDistanceTo.
 * Containment combines a planar ray test with spherical edge distances. Overlap tests build on
 * containment, on edge crossings, or on both, and stop at the first hit.
 */
#include "legacy/rules/geometry/QLPolygonal.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/internal/TwoPassDistance.hpp"

namespace zanthe {

namespace {
constexpr double kLargestVertexReach = 1000000;  // metres
}  // namespace

QLPolygonal::QLPolygonal(std::vector<QLPoint> vertices) : vertices_(std::move(vertices)) {
  updateCaches();
}

void QLPolygonal::addVertex(const QLPoint& vertex) {
  vertices_.push_back(vertex);
  updateCaches();
}

// Must run after each change to vertices_: anyEdgeDistanceTo indexes edgeBearings_ by vertex, so a
// stale list would give wrong distances or be read past its end.
void QLPolygonal::updateCaches() {
  edgeBearings_.clear();
  if (vertices_.empty()) {
    centroid_ = QLPoint();
    boundingBox_ = QLBoundingBox();
    return;
  }
  edgeBearings_.reserve(vertices_.size());
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    const QLPoint& from = vertices_[i];
    // The modulo makes the last entry the closing edge, back to vertex 0. It is stored for open
    // shapes too, whose edge walk ends one entry earlier.
    const QLPoint& to = vertices_[(i + 1) % vertices_.size()];
    edgeBearings_.emplace_back(QLBearingRadians(from, to), QLBearingRadians(to, from));
  }
  double north = vertices_.front().latitude(), south = north;
  double east = vertices_.front().longitude(), west = east;
  double latitudes = 0, longitudes = 0;
  for (const QLPoint& v : vertices_) {
    north = std::max(north, v.latitude());
    south = std::min(south, v.latitude());
    east = std::max(east, v.longitude());
    west = std::min(west, v.longitude());
    latitudes += v.latitude();
    longitudes += v.longitude();
  }
  const auto n = static_cast<double>(vertices_.size());
  // A plain mean of degrees: longitudes 179 and -179 on the equator average to 0, about 19,900 km
  // from either vertex, so the reach is then set to NaN below.
  centroid_ = QLPoint(longitudes / n, latitudes / n);
  boundingBox_ = QLBoundingBox(north, west, south, east);
  vertexReach_ = 0;
  for (const QLPoint& v : vertices_) {
    vertexReach_ = std::max(vertexReach_, QLHaversineDistancePoints(centroid_, v));
  }
  // Great-circle edges stay within the vertices' cap only while it is small; a wide or odd outline
  // (across the antimeridian the mean lies far away) walks its edges every time.
  if (!(vertexReach_ <= kLargestVertexReach)) vertexReach_ = std::nan("");
}

void QLTranslateVertices(QLPolygonal& shape, double bearingDegrees, double distance) {
  // All vertices move before the single refresh, so the derived values are computed once, from the
  // final positions.
  for (QLPoint& v : shape.vertices_) v.translateWithBearing(bearingDegrees, distance);
  shape.updateCaches();
}

void QLPolygonal::translateWithBearing(double bearingDegrees, double distance) {
  QLTranslateVertices(*this, bearingDegrees, distance);
}

std::optional<QLPoint> QLPolygonal::intersectionPointWithPolygonal(const QLPolygonal& other) const {
  std::optional<QLPoint> result;
  QLEnumeratePolygonalEdges(*this, [&](const QLPoint& a1, const QLPoint& a2, bool& stopOuter) {
    QLEnumeratePolygonalEdges(other, [&](const QLPoint& b1, const QLPoint& b2, bool& stopInner) {
      result = QLIntersectionPoint(a1, a2, b1, b2);
      stopInner = result.has_value();
    });
    // Stopping the outer walk also protects the result: the next outer edge would overwrite the
    // found point with an empty optional.
    stopOuter = result.has_value();
  });
  return result;
}

bool QLPolygonal::containsPoint(const QLPoint& point) const {
  // On an edge or inside the area: a point inside needs no edge walk, the answer is yes either way.
  const bool area = isClosed() && vertices_.size() >= 3;
  if (area && insideOutline(point)) return true;
  // A cheap rejection before the edge walk. The extra metre leaves room for rounding: with a reach
  // of 500 m, a point 500.5 m from the centroid is still checked against the edges and one at 502
  // m is not.
  const bool mayTouchAnEdge =
      std::isnan(vertexReach_) || QLHaversineDistancePoints(centroid_, point) <= vertexReach_ + 1.0;
  return mayTouchAnEdge && anyEdgeDistanceTo(point, [](double d) { return d <= kQLEpsilon; });
}

bool QLPolygonal::insideOutline(const QLPoint& point) const {
  // Ray crossing towards increasing longitude on the plane of degrees.
  const double x = point.longitude();
  const double y = point.latitude();
  bool inside = false;
  for (std::size_t i = 0, j = vertices_.size() - 1; i < vertices_.size(); j = i++) {
    const double xi = vertices_[i].longitude(), yi = vertices_[i].latitude();
    const double xj = vertices_[j].longitude(), yj = vertices_[j].latitude();
    // An edge counts only when its ends lie on different sides of y, with an end exactly at y
    // counted as below. This skips horizontal edges, so yj - yi is never 0 here, and counts a
    // vertex shared by a rising pair once. In the unit square, the point (0.5, 0.5) crosses only
    // the edge at longitude 1: one flip, inside.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

double QLPolygonal::distanceToPoint(const QLPoint& point) const {
  double m = std::nan("");
  anyEdgeDistanceTo(point, [&](double d) {
    // NaN means that no edge has been measured yet. It needs its own test, since d < NaN is false
    // and the first distance would never be taken.
    if (std::isnan(m) || d < m) m = d;
    if (m > kQLEpsilon) return false;
    m = 0;
    return true;
  });
  return m;
}

double QLPolygonal::distanceToCircle(const QLCircle& circle) const {
  return circle.distanceToPolygonal(*this);
}

double QLPolygonal::distanceToBox(const QLBoundingBox& box) const {
  return box.distanceToPolygonal(*this);
}

double QLPolygonal::distanceToPolygonal(const QLPolygonal& polygonal) const {
  auto edgesA = [this](auto&& block) { QLEnumeratePolygonalEdges(*this, block); };
  auto verticesA = [this](auto&& block) { enumerateVerticesWithBlock(block); };
  auto edgesB = [&polygonal](auto&& block) { QLEnumeratePolygonalEdges(polygonal, block); };
  auto verticesB = [&polygonal](auto&& block) { polygonal.enumerateVerticesWithBlock(block); };
  // Each shape's edges are paired with the other's vertices; swapping the two vertex arguments
  // would measure each shape against itself.
  return internal::twoPassDistance(edgesA, verticesB, edgesB, verticesA);
}

bool QLPolygonal::intersectsCircle(const QLCircle& circle) const {
  // The walk ends at the first edge no farther from the centre than the radius, so touching counts
  // as intersecting.
  const bool answer =
      anyEdgeDistanceTo(circle.center(), [&](double d) { return d - circle.radius() <= 0; });
  // A circle wholly inside the area touches no edge.
  return answer || (isClosed() && containsPoint(circle.center()));
}

bool QLPolygonal::intersectsBox(const QLBoundingBox& box) const {
  bool answer = false;
  QLEnumerateBoxEdges(box, [&](const QLPoint& a1, const QLPoint& a2, bool& stopOuter) {
    QLEnumeratePolygonalEdges(*this, [&](const QLPoint& b1, const QLPoint& b2, bool& stopInner) {
      const bool found = QLIntersectionPoint(a1, a2, b1, b2).has_value();
      // The inner walk stops on a hit and stops the outer one with it, so the last value written
      // is true exactly when some pair crossed.
      answer = found;
      stopInner = found;
      stopOuter = found;
    });
  });
  if (answer) return true;
  // No crossing: one lies wholly inside the other, or they are apart.
  for (const QLPoint& v : vertices_) {
    if (box.containsCoordinate(v.coordinate())) return true;
  }
  // An open shape has no area that could hold the box.
  if (!isClosed()) return false;
  return std::ranges::any_of(box.vertices(), [this](const QLPoint& c) { return containsPoint(c); });
}

bool QLPolygonal::intersectsPolygonal(const QLPolygonal& polygonal) const {
  bool answer = false;
  const auto vertexStep = [&answer](const QLPolygonal& walked, const QLPolygonal& tested) {
    walked.enumerateVerticesWithBlock([&](const QLPoint& vertex, bool& stop) {
      if (tested.intersectsPoint(vertex)) {
        answer = true;
        stop = true;
      }
    });
  };
  // Vertex tests in both directions find one shape lying inside the other, which has no crossing
  // edges. The crossing search is still needed: two lines forming a plus sign cross with no vertex
  // of either on the other.
  vertexStep(*this, polygonal);
  if (!answer) vertexStep(polygonal, *this);
  return answer || intersectionPointWithPolygonal(polygonal).has_value();
}

QLPolygon QLPolygon::polygonWithLatLongCoordinates(
    const std::vector<LocationCoordinate2D>& coords) {
  std::vector<QLPoint> vertices;
  vertices.reserve(coords.size());
  // Builds each vertex through the constructor taking a coordinate, which reads the fields by
  // name; the two-number constructor expects longitude first.
  for (const auto& c : coords) vertices.emplace_back(c);
  return QLPolygon(std::move(vertices));
}

namespace {
// Writes longitude before latitude, as in "QLLineString(10.5 50.25, 11.5 51.25)"; an empty list
// gives just the name and "()".
std::string describe(const char* name, const std::vector<QLPoint>& vertices) {
  std::string text = fmt::format("{}(", name);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    text +=
        fmt::format("{}{} {}", i == 0 ? "" : ", ", vertices[i].longitude(), vertices[i].latitude());
  }
  return text + ")";
}
}  // namespace

std::unique_ptr<QLGeometry> QLPolygon::deepCopy() const {
  // The copy takes the derived values along with the vertices, so nothing is recomputed.
  return std::make_unique<QLPolygon>(*this);
}
std::string QLPolygon::description() const {
  return describe("QLPolygon", vertices());
}

std::unique_ptr<QLGeometry> QLLineString::deepCopy() const {
  return std::make_unique<QLLineString>(*this);
}
std::string QLLineString::description() const {
  return describe("QLLineString", vertices());
}

}  // namespace zanthe
