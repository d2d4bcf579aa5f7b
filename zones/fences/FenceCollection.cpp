#include "zones/fences/FenceCollection.hpp"

#include <limits>

namespace zanthe {

FenceCollection::FenceCollection(std::vector<Fence> fences) : fences_(std::move(fences)) {}

FenceCollection::Closest FenceCollection::closestFence(const Geometry& reference) const {
  constexpr double kTouching = std::numeric_limits<double>::epsilon();
  const Fence* best = nullptr;
  double bestDistance = std::numeric_limits<double>::max();
  for (const auto& fence : fences_) {
    const double distance = reference.distanceTo(fence.geometry());
    if (distance > kTouching && distance < bestDistance) {
      best = &fence;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return Closest{std::nullopt, std::numeric_limits<double>::max()};
  return Closest{*best, bestDistance};
}

std::vector<Fence> FenceCollection::fencesHitting(const Geometry& reference,
                                                  const Filter& filter) const {
  std::vector<Fence> hits;
  for (const auto& fence : fences_) {
    if (filter && !filter(fence)) continue;
    if (reference.intersects(fence.geometry())) hits.push_back(fence);
  }
  return hits;
}

std::vector<Fence> FenceCollection::fencesEnclosing(const Geometry& reference,
                                                    const Filter& filter) const {
  std::vector<Fence> enclosing;
  for (const auto& fence : fences_) {
    if (filter && !filter(fence)) continue;
    if (reference.isEnclosedBy(fence.geometry())) enclosing.push_back(fence);
  }
  return enclosing;
}

}  // namespace zanthe
