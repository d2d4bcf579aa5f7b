// QLPolygonal: a shape given by an ordered list of vertices — a closed QLPolygon or an open
// QLLineString (both below; they differ only in `isClosed`).
//
//   auto square = QLPolygon::polygonWithVertices({QLPoint(0, 0), QLPoint(0, 1), QLPoint(1, 1)});
//   double metres = square.distanceToPoint(QLPoint(2.0, 0.5));
//
// Edges join consecutive vertices, and the last back to the first when closed, as great-circle
// segments. Point containment is decided on the plane of longitude and latitude degrees (ray
// crossing), with a point on an edge inside. The bounding box and centroid (mean of the vertices)
// are recomputed whenever the vertices change.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

class QLPolygonal;

// Moves every vertex of `shape`, in list order, `distance` metres along `bearingDegrees` (each
// vertex's own translateWithBearing, with the two values unchanged); the derived values follow.
// This is how a polygonal translates itself. A box moves by its two defining corners instead:
// its other two are derived from them.
void QLTranslateVertices(QLPolygonal& shape, double bearingDegrees, double distance);

class QLPolygonal : public QLGeometry {
 public:
  static constexpr std::array<std::string_view, 1> kProperties{"vertices"};

  QLGeometryKind kind() const override { return QLGeometryKind::polygonal; }

  const std::vector<QLPoint>& vertices() const { return vertices_; }
  std::size_t vertexCount() const { return vertices_.size(); }
  void addVertex(const QLPoint& vertex);
  bool isClosed() const { return isClosedInternal(); }
  // Calls block(vertex, stop) in list order until stop is set.
  template <class Block>
  void enumerateVerticesWithBlock(Block&& block) const {
    bool stop = false;
    for (const QLPoint& vertex : vertices_) {
      block(vertex, stop);
      if (stop) return;
    }
  }

  // Calls enough(distance) with the distance from `point` to each edge, in the order of
  // QLEnumeratePolygonalEdges, until it holds; whether it did. The distances are those of
  // QLSegmentDistanceToPoint, from the edges' kept bearings and each vertex's bearing and distance
  // to `point`, computed once for the edges on both sides of it.
  template <class Enough>
  bool anyEdgeDistanceTo(const QLPoint& point, Enough&& enough) const {
    const std::size_t n = vertices_.size();
    VertexMemo memo(vertices_, point);
    const std::size_t edges = isClosed() ? n : (n == 0 ? 0 : n - 1);
    for (std::size_t i = 0; i < edges; ++i) {
      const std::size_t j = i + 1 == n ? 0 : i + 1;
      const auto [forward, backward] = edgeBearings_[i];
      const double d = QLSegmentDistanceFromEnds(
          vertices_[i].isEqualToPoint(vertices_[j]), forward, backward,
          [&](bool atEnd) { return memo.bearing(atEnd ? j : i); },
          [&](bool atEnd) { return memo.distance(atEnd ? j : i); });
      if (enough(d)) return true;
    }
    return false;
  }

  // The first crossing of an edge of the receiver (outer walk) with an edge of `other`.
  std::optional<QLPoint> intersectionPointWithPolygonal(const QLPolygonal& other) const;
  // Inside a closed polygonal's area (ray crossing on the degree plane) or on an edge within
  // kQLEpsilon metres; for an open one, on an edge only.
  bool containsPoint(const QLPoint& point) const;
  // Inside the outline by ray crossing on the degree plane. REQUIRES: at least three vertices.
  bool insideOutline(const QLPoint& point) const;

  QLBoundingBox boundingBox() const override { return boundingBox_; }
  QLPoint centroid() const override { return centroid_; }
  void translateWithBearing(double bearingDegrees, double distance) override;

  // Distance to the outline: NaN with no edge, exactly 0 once an edge comes within kQLEpsilon.
  double distanceToPoint(const QLPoint& point) const override;
  double distanceToCircle(const QLCircle& circle) const override;
  double distanceToBox(const QLBoundingBox& box) const override;
  // Least distance between the edges of each and the vertices of the other; negative when there
  // is nothing to measure.
  double distanceToPolygonal(const QLPolygonal& polygonal) const override;

  bool intersectsPoint(const QLPoint& point) const override { return containsPoint(point); }
  bool intersectsCircle(const QLCircle& circle) const override;
  bool intersectsBox(const QLBoundingBox& box) const override;
  bool intersectsPolygonal(const QLPolygonal& polygonal) const override;

 protected:
  QLPolygonal() = default;
  explicit QLPolygonal(std::vector<QLPoint> vertices);
  QLPolygonal(const QLPolygonal&) = default;
  QLPolygonal& operator=(const QLPolygonal&) = default;

  virtual bool isClosedInternal() const = 0;

 private:
  friend void QLTranslateVertices(QLPolygonal& shape, double bearingDegrees, double distance);

  void updateCaches();

  // Each vertex's bearing from and distance to one point, computed at first use: on the stack up
  // to kMemoVertices vertices, on the heap beyond.
  static constexpr std::size_t kMemoVertices = 32;
  class VertexMemo {
   public:
    VertexMemo(const std::vector<QLPoint>& vertices, const QLPoint& point)
        : vertices_(vertices), point_(point) {
      const std::size_t n = vertices.size();
      if (n > kMemoVertices) heap_.resize(2 * n);
      values_ = heap_.empty() ? local_.data() : heap_.data();
      std::fill(values_, values_ + 2 * n, kUnknown);
    }
    double bearing(std::size_t k) {
      double& value = values_[2 * k];
      if (value == kUnknown) value = QLBearingRadians(vertices_[k], point_);
      return value;
    }
    double distance(std::size_t k) {
      double& value = values_[2 * k + 1];
      if (value == kUnknown) value = QLHaversineDistancePoints(vertices_[k], point_);
      return value;
    }

   private:
    // Not a value either function gives (they give finite numbers or NaN, never infinity).
    static constexpr double kUnknown = std::numeric_limits<double>::infinity();
    const std::vector<QLPoint>& vertices_;
    const QLPoint& point_;
    std::array<double, 2 * kMemoVertices> local_;
    std::vector<double> heap_;
    double* values_;
  };

  QLPoint centroid_;
  QLBoundingBox boundingBox_;
  // Metres from the centroid to the farthest vertex: no edge comes farther. NaN when unused.
  double vertexReach_ = 0;
  std::vector<QLPoint> vertices_;
  // Of the edge from each vertex to the next (the last: back to the first), QLBearingRadians
  // forwards and backwards.
  std::vector<std::pair<double, double>> edgeBearings_;
};

class QLPolygon final : public QLPolygonal {
 public:
  QLPolygon() = default;
  explicit QLPolygon(std::vector<QLPoint> vertices) : QLPolygonal(std::move(vertices)) {}
  static QLPolygon polygonWithVertices(std::vector<QLPoint> vertices) {
    return QLPolygon(std::move(vertices));
  }
  // Pairs of (latitude, longitude).
  static QLPolygon polygonWithLatLongCoordinates(const std::vector<LocationCoordinate2D>& coords);

  std::unique_ptr<QLGeometry> deepCopy() const override;
  std::string description() const override;

 protected:
  bool isClosedInternal() const override { return true; }
};

// Never closed, even when the first and last vertices are equal.
class QLLineString final : public QLPolygonal {
 public:
  QLLineString() = default;
  QLLineString(const QLPoint& start, const QLPoint& end) : QLPolygonal({start, end}) {}
  explicit QLLineString(std::vector<QLPoint> vertices) : QLPolygonal(std::move(vertices)) {}
  static QLLineString lineStringWithVertices(std::vector<QLPoint> vertices) {
    return QLLineString(std::move(vertices));
  }
  static QLLineString lineWithStart(const QLPoint& start, const QLPoint& end) {
    return QLLineString(start, end);
  }

  // REQUIRES: at least one vertex.
  const QLPoint& start() const { return vertices().front(); }
  const QLPoint& end() const { return vertices().back(); }

  std::unique_ptr<QLGeometry> deepCopy() const override;
  std::string description() const override;

 protected:
  bool isClosedInternal() const override { return false; }
};

// Calls block(start, end, stop) for each edge in vertex order, then the closing edge from the last
// vertex back to the first when the polygonal is closed and the walk was not stopped.
template <class Block>
void QLEnumeratePolygonalEdges(const QLPolygonal& polygonal, Block&& block) {
  const QLPoint* first = nullptr;
  const QLPoint* previous = nullptr;
  bool stopped = false;
  polygonal.enumerateVerticesWithBlock([&](const QLPoint& vertex, bool& stop) {
    if (first != nullptr) {
      block(*previous, vertex, stop);
    } else {
      first = &vertex;
    }
    previous = &vertex;
    stopped = stop;
  });
  if (polygonal.isClosed() && first != nullptr && previous != nullptr && !stopped) {
    block(*previous, *first, stopped);
  }
}

// The edges between consecutive corners of `vertices()`, then the closing edge, until stopped.
template <class Block>
void QLEnumerateBoxEdges(const QLBoundingBox& box, Block&& block) {
  const auto& corners = box.vertices();
  bool stop = false;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    block(corners[i - 1], corners[i], stop);
    if (stop) return;
  }
  block(corners.back(), corners.front(), stop);
}

}  // namespace zanthe
