/*
 * Finds the shapes of a list that a reference hits, that enclose it, or the one closest to it,
 * using spatial indexes once the list is long enough. The constructor sorts the shapes on the
 * earth into indexes; a query draws candidates from them and runs the exact geometry test on
 * those. All steps pass positions in geometries_, and shapes are copied only for the final result.
 * Candidates may include too many shapes but must not miss one, because no later step adds any.
 */
#include "geometry/GeometryCollection.hpp"

#include <algorithm>

#include "geometry/Polygonal.hpp"
#include "geometry/internal/DegreeBoxIndex.hpp"
#include "geometry/internal/GeometryIndex.hpp"
#include "geometry/internal/ShapeRegion.hpp"

namespace zanthe {

namespace {

// The returned function refers to both arguments, so it must not outlive them; the callers use it
// up within one expression. An empty filter becomes nullptr, which the index methods take as
// accepting every shape.
GeometryCollection::IndexFilter onPositions(const std::vector<Geometry>& geometries,
                                            const GeometryCollection::Filter& filter) {
  if (!filter) return nullptr;
  return [&geometries, &filter](std::size_t i) { return filter(geometries[i]); };
}

// The distance `reference.distanceTo(shape)` when it is at most `atMost`, otherwise some value
// above `atMost`: a point passes the bound on to a vertex shape, which may then skip far edges.
double distanceAtMost(const Geometry& reference, const Geometry& shape, double atMost) {
  if (const auto* point = reference.getIf<GeoPoint>()) {
    if (const auto* polygonal = shape.polygonal()) return polygonal->distanceTo(*point, atMost);
  }
  // Measured in full with the bound ignored, which the contract allows: an exact distance is right
  // on either side of it.
  return reference.distanceTo(shape);
}

}  // namespace

GeometryCollection::GeometryCollection(std::vector<Geometry> geometries)
    : geometries_(std::move(geometries)) {
  auto onEarth = std::make_shared<std::vector<std::size_t>>();
  onEarth->reserve(geometries_.size());
  // A short list gets no index at all; the queries see the null index_ and scan onEarth_ instead.
  if (geometries_.size() < kIndexMinimumSize) {
    for (std::size_t i = 0; i < geometries_.size(); ++i) {
      if (internal::isOnEarth(geometries_[i])) onEarth->push_back(i);
    }
  } else {
    // A shape has a region exactly when it is on the earth.
    std::vector<internal::ShapeRegion> regions;
    regions.reserve(geometries_.size());
    // Enclosed areas go to `areas` and everything else to `nonAreas`; `paths` repeats those of the
    // latter that have vertices. A polygon at 0, a line at 1 and a point at 2 give areas {0},
    // nonAreas {1, 2} and paths {1}.
    std::vector<std::size_t> areas, paths, nonAreas;
    std::vector<internal::DegreeBox> areaBoxes, pathBoxes;
    std::vector<internal::ShapeRegion> nonAreaRegions;
    for (std::size_t i = 0; i < geometries_.size(); ++i) {
      auto region = internal::shapeRegion(geometries_[i]);
      // A shape left out here is in no list or index, so no query can return it. Positions still
      // count from the full geometries_, gaps included.
      if (!region) continue;
      onEarth->push_back(i);
      // Grows in step with onEarth: entry k is the region of the shape at position onEarth[k].
      regions.push_back(*region);
      const auto* shape = geometries_[i].polygonal();
      if (shape && shape->isEnclosedArea()) {
        areas.push_back(i);
        areaBoxes.push_back(internal::degreeBox(*shape));
        continue;
      }
      nonAreas.push_back(i);
      nonAreaRegions.push_back(*region);
      if (shape) {
        paths.push_back(i);
        pathBoxes.push_back(internal::degreeBox(*shape));
      } else {
        hasRoundShapes_ = true;
      }
    }
    index_ = std::make_shared<const internal::GeometryIndex>(*onEarth, regions);
    if (!areas.empty()) {
      areaIndex_ = std::make_shared<const internal::DegreeBoxIndex>(areas, areaBoxes);
      // Built only beside an area index. Without areas it would repeat index_, and without other
      // shapes it stays null.
      if (!nonAreas.empty()) {
        nonAreaIndex_ = std::make_shared<const internal::GeometryIndex>(nonAreas, nonAreaRegions);
      }
    }
    if (!paths.empty()) {
      pathIndex_ = std::make_shared<const internal::DegreeBoxIndex>(paths, pathBoxes);
    }
  }
  onEarth_ = std::move(onEarth);
}

const internal::GeometryIndex* GeometryCollection::nonAreaRegions() const {
  // Null when every indexed shape is an area. forVertexShapeCandidates asks only if
  // hasRoundShapes_ is set, and then at least one non-area exists.
  return areaIndex_ ? nonAreaIndex_.get() : index_.get();
}

// Needs an area index and a point on the earth, both checked by forCandidates; the dereferences
// below rely on it.
template <class Test>
void GeometryCollection::forPointCandidates(const Geometry& point, Test&& test) const {
  // Reused by each thread's later queries; a test never queries this collection again.
  thread_local std::vector<std::size_t> found;
  thread_local std::vector<std::size_t> nonAreas;
  found.clear();
  areaIndex_->holding(*point.getIf<GeoPoint>(), found);
  if (nonAreaIndex_) {
    // `nonAreas` is not cleared first, so this relies on the call replacing what an earlier query
    // left there.
    nonAreaIndex_->overlapping(*internal::shapeRegion(point), nonAreas);
    found.insert(found.end(), nonAreas.begin(), nonAreas.end());
  }
  // Restores list order across the two sources. No position appears twice, since a shape is either
  // an area or not.
  std::sort(found.begin(), found.end());
  for (std::size_t i : found) test(i);
}

template <class Test>
void GeometryCollection::forVertexShapeCandidates(const Geometry& probe, Test&& test) const {
  // Reused by each thread's later queries; a test never queries this collection again.
  thread_local std::vector<std::size_t> found;
  thread_local std::vector<std::size_t> round;
  found.clear();
  const auto box = internal::degreeBox(*probe.polygonal());
  if (areaIndex_) areaIndex_->overlapping(box, found);
  // Adds to the areas already found, so this call must append and not replace.
  if (pathIndex_) pathIndex_->overlapping(box, found);
  // Points and circles are in neither box index and have to be looked up by region.
  if (hasRoundShapes_) {
    // The vertex shapes among these came from their boxes already.
    nonAreaRegions()->overlapping(*internal::shapeRegion(probe), round);
    for (std::size_t i : round) {
      if (!geometries_[i].polygonal()) found.push_back(i);
    }
  }
  std::sort(found.begin(), found.end());
  for (std::size_t i : found) test(i);
}

// Chooses the route to the candidates. A point uses the area boxes if there are any, and a vertex
// shape uses the area and path boxes; circles, and probes without a matching box index, use the
// regions of all shapes. With no index, or a probe that has no region, every shape on the earth is
// tested.
template <class Test>
void GeometryCollection::forCandidates(const Geometry& probe, Test&& test) const {
  if (index_ && internal::isOnEarth(probe)) {
    if (areaIndex_ && probe.getIf<GeoPoint>()) {
      forPointCandidates(probe, test);
      return;
    }
    if ((areaIndex_ || pathIndex_) && probe.polygonal()) {
      forVertexShapeCandidates(probe, test);
      return;
    }
  }
  const auto region = index_ ? internal::shapeRegion(probe) : std::nullopt;
  if (!region) {
    for (std::size_t i : *onEarth_) test(i);
    return;
  }
  // Reused by each thread's later queries; a test never queries this collection again.
  thread_local std::vector<std::size_t> found;
  index_->overlapping(*region, found);
  for (std::size_t i : found) test(i);
}

GeometryCollection::Closest GeometryCollection::closestGeometry(const Geometry& reference) const {
  Closest best;
  // Equal distances go to the earlier shape, whatever order the candidates are visited in.
  const auto consider = [&](std::size_t i) {
    // The best distance so far is the bound: a shape further away may yield any larger value,
    // which fails both comparisons below.
    const double d = distanceAtMost(reference, geometries_[i], best.distanceToGeometry);
    // A shape within kGeometryEpsilon is passed over, and so is a NaN distance. If positions 7 and
    // 3 both lie 50 m away, 3 wins even when 7 was visited first.
    if (d > kGeometryEpsilon && (d < best.distanceToGeometry ||
                                 (d == best.distanceToGeometry && best.index && i < *best.index))) {
      best.distanceToGeometry = d;
      best.index = i;
    }
  };
  const auto region = index_ ? internal::shapeRegion(reference) : std::nullopt;
  if (!region) {
    for (std::size_t i : *onEarth_) consider(i);
  } else {
    index_->nearestFirst(*region, [&](std::size_t i, double lowerBound, double floor) {
      // Ending the search on `floor` requires it to hold for every shape still to come, while
      // `lowerBound` skips just this one. Both tests let a bound equal to the best distance
      // through, or an earlier shape at the same distance could be missed.
      if (floor > best.distanceToGeometry) return false;
      if (lowerBound <= best.distanceToGeometry) consider(i);
      return true;
    });
  }
  // Without a winner the geometry is not set, for example when every shape touches the reference.
  if (best.index) best.geometry = geometries_[*best.index];
  return best;
}

std::vector<std::size_t> GeometryCollection::indicesHitting(const Geometry& reference,
                                                            const IndexFilter& filter) const {
  std::vector<std::size_t> result;
  forCandidates(reference, [&](std::size_t i) {
    // The filter goes first, so a rejected shape costs no intersection test.
    if ((!filter || filter(i)) && reference.intersects(geometries_[i])) result.push_back(i);
  });
  return result;
}

std::vector<std::size_t> GeometryCollection::indicesEnclosing(const Geometry& reference,
                                                              const IndexFilter& filter) const {
  std::vector<std::size_t> result;
  // Only a circle can be enclosed, and only by a shape that holds its centre; any other reference
  // meets every shape's enclosure test (which stops the process, as Geometry::isEnclosedBy says).
  const auto* circle = reference.getIf<GeoCircle>();
  const auto test = [&](std::size_t i) {
    if ((!filter || filter(i)) && reference.isEnclosedBy(geometries_[i])) result.push_back(i);
  };
  if (circle) {
    // Probing with the centre leaves out shapes that the circle merely reaches with its rim;
    // isEnclosedBy still decides on the rest.
    forCandidates(GeoPoint(circle->centre()), test);
  } else {
    // The stop needs a shape to test: if none is on the earth, or the filter rejects each one, the
    // result is just empty.
    for (std::size_t i : *onEarth_) test(i);
  }
  return result;
}

std::vector<Geometry> GeometryCollection::geometriesHitting(const Geometry& reference,
                                                            const Filter& filter) const {
  return select(indicesHitting(reference, onPositions(geometries_, filter)));
}

std::vector<Geometry> GeometryCollection::geometriesEnclosing(const Geometry& reference,
                                                              const Filter& filter) const {
  return select(indicesEnclosing(reference, onPositions(geometries_, filter)));
}

// Copies the shapes in the order given. The positions must come from this collection, since they
// are not range-checked.
std::vector<Geometry> GeometryCollection::select(const std::vector<std::size_t>& indices) const {
  std::vector<Geometry> result;
  result.reserve(indices.size());
  for (std::size_t i : indices) result.push_back(geometries_[i]);
  return result;
}

}  // namespace zanthe
