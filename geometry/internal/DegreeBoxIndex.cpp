#include "geometry/internal/DegreeBoxIndex.hpp"

#include <algorithm>

#include "geometry/BoundingBox.hpp"
#include "geometry/Polygonal.hpp"
#include "geometry/internal/PackedTree.hpp"
#include "geometry/internal/RingFrame.hpp"

namespace zanthe::internal {

namespace {

struct DegreeBoxTraits {
  using Box = DegreeBox;
  static constexpr std::size_t kAxes = 2;
  static double centre(const DegreeBox& b, std::size_t axis) {
    return axis == 0 ? (b.west + b.east) / 2 : (b.south + b.north) / 2;
  }
  static DegreeBox unite(const DegreeBox& a, const DegreeBox& b) {
    return {std::min(a.west, b.west), std::max(a.east, b.east), std::min(a.south, b.south),
            std::max(a.north, b.north)};
  }
};

}  // namespace

struct DegreeBoxIndex::Tree : PackedTree<DegreeBoxTraits> {
  using PackedTree::PackedTree;
};

DegreeBoxIndex::DegreeBoxIndex(std::span<const std::size_t> positions,
                               std::span<const DegreeBox> boxes)
    : tree_(std::make_unique<const Tree>(positions, boxes)) {}

DegreeBoxIndex::~DegreeBoxIndex() = default;

// Both tests are closed, and a NaN rules nothing out. The comparisons are combined without
// branches: which of them rules a box out is unpredictable, and mispredicted branches cost more
// than the comparisons.
void DegreeBoxIndex::holding(const GeoPoint& point, std::vector<std::size_t>& found) const {
  const double x = point.longitude(), y = point.latitude();
  tree_->collect(
      [x, y](const DegreeBox& b) {
        return !(x < b.west) & !(b.east < x) & !(y < b.south) & !(b.north < y);
      },
      found);
}

void DegreeBoxIndex::overlapping(const DegreeBox& box, std::vector<std::size_t>& found) const {
  tree_->collect(
      [&box](const DegreeBox& b) {
        return !(b.east < box.west) & !(box.east < b.west) & !(b.north < box.south) &
               !(box.north < b.south);
      },
      found);
}

DegreeBox degreeBox(const Polygonal& shape) {
  // The same extremes Polygonal::boxHolds compares a point with.
  if (const auto* f = shape.frame()) return {f->west, f->east, f->south, f->north};
  const BoundingBox box = shape.boundingBox();
  return {box.west(), box.east(), box.south(), box.north()};
}

}  // namespace zanthe::internal
