/*
 * Answers geometric queries about a list of fences by asking a geometry collection and mapping its
 * positions back to fences. Both members are built once in the same order, so position i means the
 * same fence in each. Filters travel the other way, from a test on fences to one on positions.
 */
#include "zones/fences/FenceCollection.hpp"

#include <limits>

namespace zanthe {
namespace {

std::vector<Geometry> geometriesOf(const std::vector<Fence>& fences) {
  std::vector<Geometry> geometries;
  geometries.reserve(fences.size());
  for (const auto& fence : fences) geometries.push_back(fence.geometry());
  return geometries;
}

}  // namespace

// The geometries are read from the member fences_, not the moved-from parameter; this needs
// fences_ to stay declared before geometries_.
FenceCollection::FenceCollection(std::vector<Fence> fences)
    : fences_(std::move(fences)), geometries_(geometriesOf(fences_)) {}

FenceCollection::Closest FenceCollection::closestFence(const Geometry& reference) const {
  const auto closest = geometries_.closestGeometry(reference);
  if (!closest.index) return Closest{std::nullopt, std::numeric_limits<double>::max()};
  return Closest{fences_[*closest.index], closest.distanceToGeometry};
}

std::vector<Fence> FenceCollection::fencesHitting(const Geometry& reference,
                                                  const Filter& filter) const {
  return select(geometries_.indicesHitting(reference, positionFilter(filter)));
}

std::vector<Fence> FenceCollection::fencesEnclosing(const Geometry& reference,
                                                    const Filter& filter) const {
  return select(geometries_.indicesEnclosing(reference, positionFilter(filter)));
}

std::vector<Fence> FenceCollection::select(const std::vector<std::size_t>& positions) const {
  std::vector<Fence> selected;
  selected.reserve(positions.size());
  for (const std::size_t position : positions) selected.push_back(fences_[position]);
  return selected;
}

GeometryCollection::IndexFilter FenceCollection::positionFilter(const Filter& filter) const {
  // An empty filter is passed on as empty, since calling it inside the wrapper would throw
  // std::bad_function_call.
  if (!filter) return nullptr;
  // Holds the filter by reference, so the result must not outlive the query that received it.
  return [this, &filter](std::size_t position) { return filter(fences_[position]); };
}

}  // namespace zanthe
