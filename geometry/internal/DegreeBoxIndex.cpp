#include "geometry/internal/DegreeBoxIndex.hpp"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <utility>

#include "geometry/BoundingBox.hpp"
#include "geometry/Polygonal.hpp"
#include "geometry/internal/RingFrame.hpp"

namespace zanthe::internal {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using Point2 = bg::model::point<double, 2, bg::cs::cartesian>;  // (longitude, latitude)
using Box2 = bg::model::box<Point2>;
using Entry = std::pair<Box2, std::size_t>;

}  // namespace

struct DegreeBoxIndex::Tree {
  explicit Tree(std::vector<Entry> entries) : rtree(entries.begin(), entries.end()) {}
  bgi::rtree<Entry, bgi::rstar<16>> rtree;  // packed (bulk-loaded) at construction
};

DegreeBoxIndex::DegreeBoxIndex(std::span<const std::size_t> positions,
                               std::span<const DegreeBox> boxes) {
  std::vector<Entry> entries;
  entries.reserve(positions.size());
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const auto& b = boxes[k];
    entries.emplace_back(Box2(Point2(b.west, b.south), Point2(b.east, b.north)), positions[k]);
  }
  tree_ = std::make_unique<Tree>(std::move(entries));
}

DegreeBoxIndex::~DegreeBoxIndex() = default;

void DegreeBoxIndex::holding(const GeoPoint& point, std::vector<std::size_t>& found) const {
  const Point2 p(point.longitude(), point.latitude());
  tree_->rtree.query(bgi::intersects(p),
                     boost::make_function_output_iterator(
                         [&found](const Entry& e) { found.push_back(e.second); }));
}

void DegreeBoxIndex::overlapping(const DegreeBox& box, std::vector<std::size_t>& found) const {
  const Box2 query(Point2(box.west, box.south), Point2(box.east, box.north));
  tree_->rtree.query(bgi::intersects(query),
                     boost::make_function_output_iterator(
                         [&found](const Entry& e) { found.push_back(e.second); }));
}

DegreeBox degreeBox(const Polygonal& shape) {
  // The same extremes Polygonal::boxHolds compares a point with.
  if (const auto* f = shape.frame()) return {f->west, f->east, f->south, f->north};
  const BoundingBox box = shape.boundingBox();
  return {box.west(), box.east(), box.south(), box.north()};
}

}  // namespace zanthe::internal
