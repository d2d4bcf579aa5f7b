#include "geometry/internal/GeometryIndex.hpp"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <cmath>
#include <iterator>
#include <utility>

namespace zanthe::internal {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using Point3 = bg::model::point<double, 3, bg::cs::cartesian>;
using Box3 = bg::model::box<Point3>;
using Entry = std::pair<Box3, std::size_t>;

constexpr std::size_t kFirstWalk = 8;

Box3 toBox(const ShapeRegion& r) {
  return Box3(Point3(r.min[0], r.min[1], r.min[2]), Point3(r.max[0], r.max[1], r.max[2]));
}

ShapeRegion toRegion(const Box3& b) {
  return {
      {bg::get<bg::min_corner, 0>(b), bg::get<bg::min_corner, 1>(b), bg::get<bg::min_corner, 2>(b)},
      {bg::get<bg::max_corner, 0>(b), bg::get<bg::max_corner, 1>(b),
       bg::get<bg::max_corner, 2>(b)}};
}

}  // namespace

struct GeometryIndex::Tree {
  explicit Tree(std::vector<Entry> entries) : rtree(entries.begin(), entries.end()) {}
  bgi::rtree<Entry, bgi::rstar<16>> rtree;  // packed (bulk-loaded) at construction
};

GeometryIndex::GeometryIndex(std::span<const std::size_t> positions,
                             std::span<const ShapeRegion> regions) {
  std::vector<Entry> entries;
  entries.reserve(positions.size());
  for (std::size_t k = 0; k < positions.size(); ++k) {
    entries.emplace_back(toBox(regions[k]), positions[k]);
  }
  tree_ = std::make_unique<Tree>(std::move(entries));
}

GeometryIndex::~GeometryIndex() = default;

void GeometryIndex::overlapping(const ShapeRegion& region, std::vector<std::size_t>& found) const {
  found.clear();
  tree_->rtree.query(bgi::intersects(toBox(region)),
                     boost::make_function_output_iterator(
                         [&found](const Entry& entry) { found.push_back(entry.second); }));
  std::sort(found.begin(), found.end());
}

void GeometryIndex::walkNearest(const ShapeRegion& region, void* visit, Step step) const {
  const auto& rtree = tree_->rtree;
  if (rtree.empty()) return;
  // The tree orders by distance from a point: walk from the region's centre and take off the
  // region's half-diagonal, which keeps the floor below every box-to-box distance.
  double centre[3];
  double halfDiagonal = 0;
  for (int k = 0; k < 3; ++k) {
    centre[k] = (region.min[k] + region.max[k]) / 2;
    halfDiagonal += (region.max[k] - region.min[k]) * (region.max[k] - region.min[k]) / 4;
  }
  halfDiagonal = std::sqrt(halfDiagonal);
  const Point3 query(centre[0], centre[1], centre[2]);
  // A k-nearest walk costs in proportion to k, and the answer is nearly always among the first
  // few shapes: start small and widen only when the walk runs out before the caller stops.
  std::size_t k = std::min<std::size_t>(kFirstWalk, rtree.size());
  // Kept per thread so that a query allocates nothing once its thread has run one.
  thread_local std::vector<std::size_t> walked;
  thread_local std::vector<std::size_t> visitedNow;
  walked.clear();
  for (;;) {
    visitedNow.clear();
    for (auto it = rtree.qbegin(bgi::nearest(query, static_cast<unsigned>(k))); it != rtree.qend();
         ++it) {
      visitedNow.push_back(it->second);
      if (std::binary_search(walked.begin(), walked.end(), it->second)) continue;
      const double fromCentre = std::sqrt(bg::comparable_distance(query, it->first));
      const double floor = chordToLowerBoundMeters(std::max(fromCentre - halfDiagonal, 0.0));
      if (!step(visit, it->second, lowerBoundMeters(region, toRegion(it->first)), floor)) return;
    }
    if (k >= rtree.size()) return;
    std::sort(visitedNow.begin(), visitedNow.end());
    walked.swap(visitedNow);
    k = std::min(k * 8, rtree.size());
  }
}

}  // namespace zanthe::internal
