// GeometryCollection: an ordered list of shapes asked three questions at once — the closest shape
// to a reference, the shapes the reference intersects, the shapes that enclose it.
//
//   GeometryCollection fences({circle, polygon, line});
//   auto hits = fences.geometriesHitting(devicePoint);
//
// The list order decides ties and result order: results come in list order, and of equally close
// shapes the earlier one wins. Collections of kIndexMinimumSize shapes or more build an R-tree over
// conservative bounds of the shapes when constructed and test only the shapes near the reference;
// the answers are exactly those of testing every shape in turn. A filter is asked only about shapes
// near the reference, always before their exact test; a rejected shape is never tested.
// A shape that cannot be on the earth (a coordinate that is not finite, a latitude beyond ±90, a
// longitude more than two turns from 0, a negative or non-finite radius, no vertex at all) is held
// and keeps its position but is never an answer: it is neither hit, enclosing nor closest.
// Immutable; copies share the shapes and the index, and queries may run on several threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/Geometry.hpp"

namespace zanthe {

namespace internal {
class DegreeBoxIndex;
class GeometryIndex;
}  // namespace internal

class GeometryCollection {
 public:
  // The nearest or the farthest end of a distance ordering.
  enum class Extremity { farthest, nearest };

  struct Closest {
    std::optional<Geometry> geometry;  // nothing when no shape is at a positive distance
    double distanceToGeometry = kNoDistance;
    std::optional<std::size_t> index;  // position of `geometry` in the list
  };

  using Filter = std::function<bool(const Geometry&)>;
  using IndexFilter = std::function<bool(std::size_t)>;

  static constexpr std::size_t kIndexMinimumSize = 16;

  explicit GeometryCollection(std::vector<Geometry> geometries);

  const std::vector<Geometry>& geometries() const { return geometries_; }

  // The shape at the least distance from `reference` (measured as reference.distanceTo(shape))
  // that is greater than kGeometryEpsilon: a shape the reference touches is never the closest.
  Closest closestGeometry(const Geometry& reference) const;
  // The shapes, in list order, that `filter` accepts and `reference` intersects.
  std::vector<Geometry> geometriesHitting(const Geometry& reference,
                                          const Filter& filter = nullptr) const;
  // The shapes, in list order, that `filter` accepts and that enclose `reference`.
  // REQUIRES: `reference` is a GeoCircle whenever a shape reaches the enclosure test (only circles
  // answer enclosure; see Geometry::isEnclosedBy).
  std::vector<Geometry> geometriesEnclosing(const Geometry& reference,
                                            const Filter& filter = nullptr) const;

  // The same two queries answering list positions, with a filter on positions.
  std::vector<std::size_t> indicesHitting(const Geometry& reference,
                                          const IndexFilter& filter = nullptr) const;
  std::vector<std::size_t> indicesEnclosing(const Geometry& reference,
                                            const IndexFilter& filter = nullptr) const;

 private:
  // Calls `test(position)` for the ascending positions of the shapes that could pass the exact
  // test against a shape within `probe` (every shape on the earth when the collection has no
  // index or `probe` cannot be bounded).
  template <class Test>
  void forCandidates(const Geometry& probe, Test&& test) const;
  // The same for a point on the earth, from the areas' raw-degree boxes and the other shapes'
  // regions.
  template <class Test>
  // REQUIRES: `point` holds a GeoPoint on the earth, and areaIndex_ is set.
  void forPointCandidates(const Geometry& point, Test&& test) const;
  // The same for a vertex shape on the earth: every two vertex shapes that meet have overlapping
  // raw-degree boxes, so those come from their boxes, the others from their regions.
  // REQUIRES: `probe` is a vertex shape on the earth, and areaIndex_ or pathIndex_ is set.
  template <class Test>
  void forVertexShapeCandidates(const Geometry& probe, Test&& test) const;
  // The regions of the shapes that are not areas (nothing when there are none).
  const internal::GeometryIndex* nonAreaRegions() const;
  std::vector<Geometry> select(const std::vector<std::size_t>& indices) const;

  std::vector<Geometry> geometries_;
  std::shared_ptr<const std::vector<std::size_t>> onEarth_;  // ascending positions
  std::shared_ptr<const internal::GeometryIndex> index_;
  // With index_: the areas and the other vertex shapes (paths) by their raw-degree boxes (each
  // nothing when there are none), and when some shapes are areas, the shapes that are not areas
  // by their regions (nothing when there are none).
  std::shared_ptr<const internal::DegreeBoxIndex> areaIndex_;
  std::shared_ptr<const internal::DegreeBoxIndex> pathIndex_;
  std::shared_ptr<const internal::GeometryIndex> nonAreaIndex_;
  bool hasRoundShapes_ = false;  // whether any shape on the earth is a point or a circle
};

}  // namespace zanthe
