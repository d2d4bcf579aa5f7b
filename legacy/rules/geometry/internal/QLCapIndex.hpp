// QLCapIndex: narrows the shapes that could touch a reference to those whose bounding cap (a
// centre and a radius in metres that cover the shape, with a margin) meets the reference's cap.
// Two shapes that share a point have overlapping caps, because the haversine distance obeys the
// triangle inequality; shapes whose cap cannot be bounded safely (wide, polar, or across the
// antimeridian on the degree plane) are always candidates.
//
//   QLCapIndex index(shapes);
//   for (std::size_t i : index.candidates(device)) ...  // ascending positions
//
// The caps are kept in a packed R-tree of degree boxes that cover them (geometry/'s DegreeBoxIndex);
// a cap whose box meets the reference's is a candidate when the haversine test says the two caps
// meet. Immutable after construction; queries may run on several threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "legacy/rules/geometry/QLGeometryCollection.hpp"
#include "geometry/internal/DegreeBoxIndex.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe::internal {

struct QLCap {
  QLPoint centre;
  double radius = 0;  // metres
};

// A cap covering the shape, or nothing when it cannot be bounded safely.
std::optional<QLCap> boundingCap(const QLGeometry& shape);

class QLCapIndex {
 public:
  explicit QLCapIndex(const std::vector<QLGeometryPtr>& shapes);

  // Ascending positions of the shapes that could touch `reference`.
  std::vector<std::size_t> candidates(const QLGeometry& reference) const;

 private:
  static DegreeBox boxOf(const QLCap& cap);

  std::vector<QLCap> caps_;  // of each shape; unbounded ones hold an unused cap
  std::unique_ptr<const DegreeBoxIndex> tree_;
  std::vector<std::size_t> unbounded_;
  // Caps whose box leaves the longitudes -180 to 180 (across the antimeridian, or given beyond it):
  // tested against every reference.
  std::vector<std::size_t> wrapping_;
  std::size_t size_ = 0;
};

}  // namespace zanthe::internal
