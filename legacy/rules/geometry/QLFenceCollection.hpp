// QLFenceCollection: the fences of the current rule set, asked the spatial questions of a
// geometry collection and answering with fences. Each question runs the geometry question with a
// delegate that maps the candidate shape back to its fence and asks the caller's delegate.
//
//   QLFenceCollection fences(std::make_unique<QLArrayGeometryCollection>());
//   fences.addFence(fence);
//   auto hits = fences.fencesHitting(deviceCircle, fix, [](const auto& f) { return true; });
//
// `geometryFences` is keyed by the identity of the shape object, so two fences with equal shapes
// stay two. Before the caller's delegate is asked about a fence in a hit or enclosure query, the
// fence's trigger location is set to the query's. Not safe for concurrent use: one owner (the
// tracker's queue) calls every operation and reads the trigger locations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/geometry/QLGeometryCollection.hpp"

namespace zanthe {

using QLFencePtr = std::shared_ptr<QLRuleFence>;
// Receives the fence of a candidate shape (nullptr for a shape without a fence).
using QLFenceDelegate = std::function<bool(const QLFencePtr&)>;
using QLFenceDistanceDelegate = std::function<bool(const QLFencePtr&, double& distance)>;

class QLFenceCollection {
 public:
  explicit QLFenceCollection(std::unique_ptr<QLPGeometryCollection> geometryCollection);

  QLPGeometryCollection& geometryCollection() { return *geometryCollection_; }
  const std::unordered_map<const QLGeometry*, QLFencePtr>& geometryFences() const {
    return geometryFences_;
  }

  // A fence without a shape, or whose very shape object another fence of the collection holds, is
  // not added.
  void addFence(const QLFencePtr& fence);
  void removeFence(const QLFencePtr& fence);
  void removeAllFences();
  std::int64_t count() const { return static_cast<std::int64_t>(geometryFences_.size()); }

  QLFencePtr closestFenceTo(const QLGeometry& reference, double* distance,
                            const QLFenceDistanceDelegate& delegate) const;
  QLFencePtr farthestFenceFrom(const QLGeometry& reference, double* distance,
                               const QLFenceDistanceDelegate& delegate) const;
  std::vector<QLFencePtr> closestSetOfFencesTo(const QLGeometry& reference,
                                               std::int32_t numOfFences,
                                               const QLFenceDelegate& delegate) const;
  std::vector<QLFencePtr> fencesHitting(const QLGeometry& reference,
                                        const std::optional<Location>& triggerLocation,
                                        const QLFenceDelegate& delegate) const;
  std::vector<QLFencePtr> fencesEnclosing(const QLGeometry& reference,
                                          const std::optional<Location>& triggerLocation,
                                          const QLFenceDelegate& delegate) const;

 private:
  QLFencePtr fenceFor(const QLGeometryPtr& geometry) const;
  std::vector<QLFencePtr> fencesFor(const std::vector<QLGeometryPtr>& geometries) const;
  QLGeometryDelegate triggering(const std::optional<Location>& triggerLocation,
                                const QLFenceDelegate& delegate) const;
  QLGeometryDistanceDelegate measuring(const QLFenceDistanceDelegate& delegate) const;

  std::unique_ptr<QLPGeometryCollection> geometryCollection_;
  std::unordered_map<const QLGeometry*, QLFencePtr> geometryFences_;
};

}  // namespace zanthe
