// DegreeBoxIndex: a packed R-tree over boxes in raw degrees (longitude, latitude as the shapes hold
// them, not wrapped), answering which boxes hold a point or overlap a box. An area's point test
// accepts only points inside its raw-degree box, and two vertex shapes meet only when their boxes
// overlap, so this narrows such queries without unit vectors or the 3-D walk. It only narrows the
// candidates: callers run the exact test on each, in list order.
//
//   DegreeBoxIndex areas(positions, boxes);
//   areas.holding(device, found);  // ascending indices into `found`
//
// Immutable after construction; queries may run on several threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "geometry/GeoPoint.hpp"

namespace zanthe::internal {

// The closed box west ≤ longitude ≤ east, south ≤ latitude ≤ north, in raw degrees.
struct DegreeBox {
  double west;
  double east;
  double south;
  double north;
};

class DegreeBoxIndex {
 public:
  // Indexes the shape at each of `positions` by the box beside it.
  DegreeBoxIndex(std::span<const std::size_t> positions, std::span<const DegreeBox> boxes);
  ~DegreeBoxIndex();
  DegreeBoxIndex(const DegreeBoxIndex&) = delete;
  DegreeBoxIndex& operator=(const DegreeBoxIndex&) = delete;

  // Appends to `found` the indices of the shapes whose box holds `point` (its raw degrees), in no
  // particular order.
  void holding(const GeoPoint& point, std::vector<std::size_t>& found) const;
  // The same for the shapes whose box overlaps `box` (sides touching count).
  void overlapping(const DegreeBox& box, std::vector<std::size_t>& found) const;

 private:
  struct Tree;
  std::unique_ptr<const Tree> tree_;
};

// The raw-degree box of a vertex shape, as Polygonal::boundingBox gives it: the intersection test
// of two vertex shapes and an area's point test accept nothing outside it.
DegreeBox degreeBox(const class Polygonal& shape);

}  // namespace zanthe::internal
