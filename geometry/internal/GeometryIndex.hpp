// GeometryIndex: an R-tree over the ShapeRegions of a collection's shapes, answering which shapes
// could meet a region or hold a point, and walking shapes from the nearest region outwards. It
// only narrows the candidates: callers run the exact test on each, in list order.
//
//   GeometryIndex index(geometries);
//   for (std::size_t i : index.overlapping(*shapeRegion(device))) ...  // ascending indices
//
// Immutable after construction; queries may run on several threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "geometry/Geometry.hpp"
#include "geometry/internal/ShapeRegion.hpp"

namespace zanthe::internal {

class GeometryIndex {
 public:
  explicit GeometryIndex(std::span<const Geometry> geometries);
  ~GeometryIndex();
  GeometryIndex(const GeometryIndex&) = delete;
  GeometryIndex& operator=(const GeometryIndex&) = delete;

  // Ascending indices of the shapes whose region overlaps `region`, and of every shape without a
  // region.
  std::vector<std::size_t> overlapping(const ShapeRegion& region) const;
  // Shapes without a region, ascending: every query must test them.
  const std::vector<std::size_t>& unbounded() const { return unbounded_; }
  // Walks the shapes with a region outwards from `region`, calling
  // `visit(index, lowerBound, floor)` until it returns false: `lowerBound` bounds the distance of
  // that shape from below, and `floor` (non-decreasing along the walk) that of this and every later
  // shape, so a caller may stop once `floor` exceeds the best distance found.
  void nearestFirst(const ShapeRegion& region,
                    const std::function<bool(std::size_t, double, double)>& visit) const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
  std::vector<std::size_t> unbounded_;
};

}  // namespace zanthe::internal
