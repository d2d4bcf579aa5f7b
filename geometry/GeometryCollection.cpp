#include "geometry/GeometryCollection.hpp"

#include <numeric>

#include "geometry/internal/GeometryIndex.hpp"
#include "geometry/internal/ShapeRegion.hpp"

namespace zanthe {

namespace {

std::vector<std::size_t> allPositions(std::size_t count) {
  std::vector<std::size_t> positions(count);
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  return positions;
}

GeometryCollection::IndexFilter onPositions(const std::vector<Geometry>& geometries,
                                            const GeometryCollection::Filter& filter) {
  if (!filter) return nullptr;
  return [&geometries, &filter](std::size_t i) { return filter(geometries[i]); };
}

}  // namespace

GeometryCollection::GeometryCollection(std::vector<Geometry> geometries)
    : geometries_(std::move(geometries)) {
  if (geometries_.size() >= kIndexMinimumSize) {
    index_ = std::make_shared<const internal::GeometryIndex>(geometries_);
  }
}

GeometryCollection::Closest GeometryCollection::closestGeometry(const Geometry& reference) const {
  Closest best;
  // Equal distances go to the earlier shape, whatever order the candidates are visited in.
  const auto consider = [&](std::size_t i) {
    const double d = reference.distanceTo(geometries_[i]);
    if (d > kGeometryEpsilon && (d < best.distanceToGeometry ||
                                 (d == best.distanceToGeometry && best.index && i < *best.index))) {
      best.distanceToGeometry = d;
      best.index = i;
    }
  };
  const auto region = index_ ? internal::shapeRegion(reference) : std::nullopt;
  if (!region) {
    for (std::size_t i = 0; i < geometries_.size(); ++i) consider(i);
  } else {
    for (std::size_t i : index_->unbounded()) consider(i);
    index_->nearestFirst(*region, [&](std::size_t i, double lowerBound, double floor) {
      if (floor > best.distanceToGeometry) return false;
      if (lowerBound <= best.distanceToGeometry) consider(i);
      return true;
    });
  }
  if (best.index) best.geometry = geometries_[*best.index];
  return best;
}

std::vector<std::size_t> GeometryCollection::hittingCandidates(const Geometry& reference) const {
  const auto region = index_ ? internal::shapeRegion(reference) : std::nullopt;
  if (!region) return allPositions(geometries_.size());
  return index_->overlapping(*region);
}

std::vector<std::size_t> GeometryCollection::enclosingCandidates(const Geometry& reference) const {
  // Only a circle can be enclosed, and only by a shape that holds its centre.
  const auto* circle = reference.getIf<GeoCircle>();
  const auto region =
      index_ && circle ? internal::shapeRegion(GeoPoint(circle->centre())) : std::nullopt;
  if (!region) return allPositions(geometries_.size());
  return index_->overlapping(*region);
}

std::vector<std::size_t> GeometryCollection::indicesHitting(const Geometry& reference,
                                                            const IndexFilter& filter) const {
  std::vector<std::size_t> result;
  for (std::size_t i : hittingCandidates(reference)) {
    if ((!filter || filter(i)) && reference.intersects(geometries_[i])) result.push_back(i);
  }
  return result;
}

std::vector<std::size_t> GeometryCollection::indicesEnclosing(const Geometry& reference,
                                                              const IndexFilter& filter) const {
  std::vector<std::size_t> result;
  for (std::size_t i : enclosingCandidates(reference)) {
    if ((!filter || filter(i)) && reference.isEnclosedBy(geometries_[i])) result.push_back(i);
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

std::vector<Geometry> GeometryCollection::select(const std::vector<std::size_t>& indices) const {
  std::vector<Geometry> result;
  result.reserve(indices.size());
  for (std::size_t i : indices) result.push_back(geometries_[i]);
  return result;
}

}  // namespace zanthe
