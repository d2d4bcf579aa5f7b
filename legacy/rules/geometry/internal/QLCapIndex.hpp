// QLCapIndex: narrows the shapes that could touch a reference to those whose bounding cap (a
// centre and a radius in metres that cover the shape, with a margin) meets the reference's cap.
// Two shapes that share a point have overlapping caps, because the haversine distance obeys the
// triangle inequality; shapes whose cap cannot be bounded safely (wide, polar, or across the
// antimeridian on the degree plane) are always candidates.
//
//   QLCapIndex index(shapes);
//   for (std::size_t i : index.candidates(device)) ...  // ascending positions
//
// Immutable after construction.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "legacy/rules/geometry/QLGeometryCollection.hpp"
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
  struct Entry {
    double latitude;
    QLCap cap;
    std::size_t position;
  };
  std::vector<Entry> byLatitude_;
  std::vector<std::size_t> unbounded_;
  std::size_t size_ = 0;
  double largestRadius_ = 0;
};

}  // namespace zanthe::internal
