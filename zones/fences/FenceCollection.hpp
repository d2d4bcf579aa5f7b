// FenceCollection: the enabled fences the fence tracker tests the device against, answering which
// fences the device's geometry hits, which wholly enclose its accuracy circle, and which is
// closest. Results keep the order of construction and ties go to the earlier fence.
//
//   FenceCollection fences(manager.enabledFences());
//   auto hits = fences.fencesHitting(device.geometry, [](const Fence&) { return true; });
//
// The answers of the geometry collection are mapped back to the fence at the same position, so
// two fences with the same shape (the same circle in two zones) are each found as themselves.
// Immutable; queries run on the caller's thread and call the filter synchronously, only for
// fences near the reference.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "geometry/Geometry.hpp"
#include "geometry/GeometryCollection.hpp"
#include "zones/fences/Fence.hpp"

namespace zanthe {

class FenceCollection {
 public:
  using Filter = std::function<bool(const Fence&)>;

  struct Closest {
    std::optional<Fence> fence;
    double distanceToFence;  // metres; the largest finite double when there is no fence
  };

  explicit FenceCollection(std::vector<Fence> fences);

  const std::vector<Fence>& fences() const { return fences_; }
  // Each fence's geometry, in fence order.
  const GeometryCollection& geometries() const { return geometries_; }

  // The nearest fence at a positive distance: a fence the reference touches (closer than 2^-52 m)
  // is passed over, as is a NaN distance.
  Closest closestFence(const Geometry& reference) const;
  // The fences the filter accepts and the reference intersects. The filter runs before the exact
  // test; no geometric test is made for a fence it rejects.
  std::vector<Fence> fencesHitting(const Geometry& reference, const Filter& filter) const;
  // The fences the filter accepts and that wholly enclose the reference.
  // REQUIRES: `reference` is a GeoCircle (an accuracy circle); only circles answer enclosure.
  std::vector<Fence> fencesEnclosing(const Geometry& reference, const Filter& filter = {}) const;

 private:
  std::vector<Fence> select(const std::vector<std::size_t>& positions) const;
  GeometryCollection::IndexFilter positionFilter(const Filter& filter) const;

  std::vector<Fence> fences_;
  GeometryCollection geometries_;
};

}  // namespace zanthe
