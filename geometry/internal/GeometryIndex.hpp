// GeometryIndex: an R-tree over the ShapeRegions of a collection's shapes, answering which shapes
// could meet a region or hold a point, and walking shapes from the nearest region outwards. It
// only narrows the candidates: callers run the exact test on each, in list order.
//
//   GeometryIndex index(positions, regions);
//   index.overlapping(*shapeRegion(device), found);  // ascending indices into `found`
//
// Immutable after construction; queries may run on several threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "geometry/Geometry.hpp"
#include "geometry/internal/ShapeRegion.hpp"

namespace zanthe::internal {

class GeometryIndex {
 public:
  // Indexes the shape at each of `positions` by the region beside it.
  GeometryIndex(std::span<const std::size_t> positions, std::span<const ShapeRegion> regions);
  ~GeometryIndex();
  GeometryIndex(const GeometryIndex&) = delete;
  GeometryIndex& operator=(const GeometryIndex&) = delete;

  // Replaces `found` by the ascending indices of the shapes whose region overlaps `region`.
  void overlapping(const ShapeRegion& region, std::vector<std::size_t>& found) const;
  // Walks the shapes with a region outwards from `region`, calling
  // `visit(index, lowerBound, floor)` until it returns false: `lowerBound` bounds the distance of
  // that shape from below, and `floor` (non-decreasing along the walk) that of this and every later
  // shape, so a caller may stop once `floor` exceeds the best distance found.
  template <class Visit>
  void nearestFirst(const ShapeRegion& region, Visit&& visit) const {
    using V = std::remove_reference_t<Visit>;
    walkNearest(region, const_cast<void*>(static_cast<const void*>(&visit)),
                [](void* v, std::size_t i, double lowerBound, double floor) {
                  return (*static_cast<V*>(v))(i, lowerBound, floor);
                });
  }

 private:
  struct Tree;
  using Step = bool (*)(void*, std::size_t, double, double);
  void walkNearest(const ShapeRegion& region, void* visit, Step step) const;

  std::unique_ptr<Tree> tree_;
};

}  // namespace zanthe::internal
