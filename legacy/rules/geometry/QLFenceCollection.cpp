#include "legacy/rules/geometry/QLFenceCollection.hpp"

namespace zanthe {

QLFenceCollection::QLFenceCollection(std::unique_ptr<QLPGeometryCollection> geometryCollection)
    : geometryCollection_(std::move(geometryCollection)) {}

void QLFenceCollection::addFence(const QLFencePtr& fence) {
  if (!fence || !fence->geometry()) return;
  if (!geometryFences_.emplace(fence->geometry().get(), fence).second) return;
  geometryCollection_->addGeometry(fence->geometry());
}

void QLFenceCollection::removeFence(const QLFencePtr& fence) {
  if (!fence || !fence->geometry()) return;
  const auto it = geometryFences_.find(fence->geometry().get());
  if (it == geometryFences_.end() || it->second != fence) return;
  geometryFences_.erase(it);
  geometryCollection_->removeGeometry(fence->geometry());
}

void QLFenceCollection::removeAllFences() {
  geometryFences_.clear();
  geometryCollection_->removeAllGeometries();
}

QLFencePtr QLFenceCollection::fenceFor(const QLGeometryPtr& geometry) const {
  const auto it = geometryFences_.find(geometry.get());
  return it == geometryFences_.end() ? nullptr : it->second;
}

std::vector<QLFencePtr> QLFenceCollection::fencesFor(
    const std::vector<QLGeometryPtr>& geometries) const {
  std::vector<QLFencePtr> fences;
  fences.reserve(geometries.size());
  for (const QLGeometryPtr& g : geometries) fences.push_back(fenceFor(g));
  return fences;
}

QLGeometryDelegate QLFenceCollection::triggering(const std::optional<Location>& triggerLocation,
                                                 const QLFenceDelegate& delegate) const {
  return [this, &triggerLocation, &delegate](const QLGeometryPtr& g) {
    const QLFencePtr fence = fenceFor(g);
    if (fence) fence->setTriggerLocation(triggerLocation);
    return !delegate || delegate(fence);
  };
}

QLGeometryDistanceDelegate QLFenceCollection::measuring(
    const QLFenceDistanceDelegate& delegate) const {
  if (!delegate) return nullptr;
  return [this, &delegate](const QLGeometryPtr& g, double& d) { return delegate(fenceFor(g), d); };
}

QLFencePtr QLFenceCollection::closestFenceTo(const QLGeometry& reference, double* distance,
                                             const QLFenceDistanceDelegate& delegate) const {
  return fenceFor(geometryCollection_->closestGeometryTo(reference, distance, measuring(delegate)));
}

QLFencePtr QLFenceCollection::farthestFenceFrom(const QLGeometry& reference, double* distance,
                                                const QLFenceDistanceDelegate& delegate) const {
  return fenceFor(
      geometryCollection_->farthestGeometryFrom(reference, distance, measuring(delegate)));
}

std::vector<QLFencePtr> QLFenceCollection::closestSetOfFencesTo(
    const QLGeometry& reference, std::int32_t numOfFences, const QLFenceDelegate& delegate) const {
  QLGeometryDelegate wrapped;
  if (delegate)
    wrapped = [this, &delegate](const QLGeometryPtr& g) { return delegate(fenceFor(g)); };
  return fencesFor(geometryCollection_->closestGeometriesTo(reference, numOfFences, wrapped));
}

std::vector<QLFencePtr> QLFenceCollection::fencesHitting(
    const QLGeometry& reference, const std::optional<Location>& triggerLocation,
    const QLFenceDelegate& delegate) const {
  return fencesFor(
      geometryCollection_->geometriesHitting(reference, triggering(triggerLocation, delegate)));
}

std::vector<QLFencePtr> QLFenceCollection::fencesEnclosing(
    const QLGeometry& reference, const std::optional<Location>& triggerLocation,
    const QLFenceDelegate& delegate) const {
  return fencesFor(
      geometryCollection_->geometriesEnclosing(reference, triggering(triggerLocation, delegate)));
}

}  // namespace zanthe
