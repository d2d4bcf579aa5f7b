#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"

#include <algorithm>

#include "core/context/ZantheSDKConstants.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"

namespace zanthe {

QLCoreLocationRegionMonitoringSensor::QLCoreLocationRegionMonitoringSensor(
    std::weak_ptr<LocationManager> locationManager, std::shared_ptr<Executor> mainQueue)
    : locationManager_(std::move(locationManager)), mainQueue_(std::move(mainQueue)) {}

bool QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(const Region& region) {
  const auto* circle = std::get_if<CircularRegion>(&region);
  return circle &&
         circle->identifier.starts_with(ZantheSDKConstants::quillonRegionMonitoringPrefix());
}

std::optional<CircularRegion> QLCoreLocationRegionMonitoringSensor::regionForFence(
    const QLRuleFence& fence) {
  const auto& shape = fence.geometry();
  if (!shape || shape->kind() != QLGeometryKind::circle || !fence.ID()) return std::nullopt;
  const auto& circle = static_cast<const QLCircle&>(*shape);
  return CircularRegion{
      .identifier = ZantheSDKConstants::quillonRegionMonitoringPrefix() + *fence.ID(),
      .center = circle.center().coordinate(),
      .radius = circle.radius()};
}

bool QLCoreLocationRegionMonitoringSensor::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLCoreLocationRegionMonitoringSensor::setEnabled(bool enabled) {
  Fences fences;
  {
    std::lock_guard lock(mutex_);
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    fences = limitedLocked(monitoredFences_);
  }
  if (enabled) {
    startMonitoringFences(fences);
  } else {
    stopMonitoringFences(fences);
    hittingFences_.set({});
  }
}

QLCoreLocationRegionMonitoringSensor::Fences QLCoreLocationRegionMonitoringSensor::monitoredFences()
    const {
  std::lock_guard lock(mutex_);
  return monitoredFences_;
}

QLCoreLocationRegionMonitoringSensor::Fences QLCoreLocationRegionMonitoringSensor::limitedLocked(
    const Fences& fences) const {
  Fences regional;
  const auto limit = static_cast<std::size_t>(ZantheSDKConstants::defaultMaxMonitoringRegions());
  for (const auto& fence : fences) {
    if (regional.size() == limit) break;
    if (fence && regionForFence(*fence)) regional.push_back(fence);
  }
  return regional;
}

namespace {

bool contains(const QLCoreLocationRegionMonitoringSensor::Fences& fences,
              const std::shared_ptr<const QLRuleFence>& fence) {
  return std::any_of(fences.begin(), fences.end(),
                     [&](const auto& f) { return f->ID() == fence->ID(); });
}

}  // namespace

void QLCoreLocationRegionMonitoringSensor::setMonitoredFences(Fences fences) {
  Fences started;
  Fences stopped;
  bool on = false;
  {
    std::lock_guard lock(mutex_);
    const Fences before = limitedLocked(monitoredFences_);
    monitoredFences_ = std::move(fences);
    on = enabled_;
    const Fences after = limitedLocked(monitoredFences_);
    for (const auto& f : before) {
      if (!contains(after, f)) stopped.push_back(f);
    }
    for (const auto& f : after) {
      if (!contains(before, f)) started.push_back(f);
    }
  }
  if (!on) return;
  stopMonitoringFences(stopped);
  startMonitoringFences(started);
  auto hits = hittingFences_.get();
  const auto gone = std::erase_if(hits, [&](const auto& f) { return contains(stopped, f); });
  if (gone > 0) hittingFences_.set(std::move(hits));
}

void QLCoreLocationRegionMonitoringSensor::onMain(
    std::function<void(LocationManager&)> call) const {
  mainQueue_->async([manager = locationManager_, call = std::move(call)] {
    if (auto live = manager.lock()) call(*live);
  });
}

void QLCoreLocationRegionMonitoringSensor::startMonitoringFences(const Fences& fences) {
  for (const auto& fence : fences) {
    auto region = regionForFence(*fence);
    if (!region) continue;
    onMain([r = *region](LocationManager& m) { m.startMonitoringForRegion(r); });
    // Monitoring reports no state of its own for a region the device is already inside.
    onMain([r = *region](LocationManager& m) { m.requestStateForRegion(r); });
  }
}

void QLCoreLocationRegionMonitoringSensor::stopMonitoringFences(const Fences& fences) {
  for (const auto& fence : fences) {
    if (auto region = regionForFence(*fence)) {
      onMain([r = *region](LocationManager& m) { m.stopMonitoringForRegion(r); });
    }
  }
}

void QLCoreLocationRegionMonitoringSensor::requestStateForRegions() {
  Fences fences;
  {
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    fences = limitedLocked(monitoredFences_);
  }
  for (const auto& fence : fences) {
    if (auto region = regionForFence(*fence)) {
      onMain([r = *region](LocationManager& m) { m.requestStateForRegion(r); });
    }
  }
}

bool QLCoreLocationRegionMonitoringSensor::isFenceInCurrentlyMonitoredRegions(
    const QLRuleFence& fence) const {
  std::lock_guard lock(mutex_);
  if (!enabled_) return false;
  const Fences regional = limitedLocked(monitoredFences_);
  return std::any_of(regional.begin(), regional.end(),
                     [&](const auto& f) { return f->ID() == fence.ID(); });
}

QLCoreLocationRegionMonitoringSensor::Fences
QLCoreLocationRegionMonitoringSensor::monitoredFencesForRegion(const Region& region) const {
  Fences matching;
  std::lock_guard lock(mutex_);
  for (const auto& fence : limitedLocked(monitoredFences_)) {
    if (regionForFence(*fence)->identifier == identifierOf(region)) matching.push_back(fence);
  }
  return matching;
}

void QLCoreLocationRegionMonitoringSensor::markHit(const Region& region, bool inside) {
  if (!enabled()) return;
  auto hits = hittingFences_.get();
  bool changed = false;
  for (const auto& fence : monitoredFencesForRegion(region)) {
    const bool present = contains(hits, fence);
    if (inside && !present) {
      hits.push_back(fence);
      changed = true;
    } else if (!inside && present) {
      std::erase_if(hits, [&](const auto& f) { return f->ID() == fence->ID(); });
      changed = true;
    }
  }
  if (changed) hittingFences_.set(std::move(hits));
}

bool QLCoreLocationRegionMonitoringSensor::didEnterRegionMonitoringRegion(const Region& region) {
  if (!isInternalRegionMonitoringRegion(region)) return false;
  markHit(region, true);
  return true;
}

bool QLCoreLocationRegionMonitoringSensor::didExitRegionMonitoringRegion(const Region& region) {
  if (!isInternalRegionMonitoringRegion(region)) return false;
  markHit(region, false);
  return true;
}

bool QLCoreLocationRegionMonitoringSensor::didDetermineState(RegionState state,
                                                             const Region& region) {
  if (!isInternalRegionMonitoringRegion(region)) return false;
  if (state != RegionState::unknown) markHit(region, state == RegionState::inside);
  return true;
}

bool QLCoreLocationRegionMonitoringSensor::monitoringDidFailForRegion(const Region& region,
                                                                      const Error&) {
  // A failed region of ours stands for no hit; one the host made is the host's to handle.
  if (!isInternalRegionMonitoringRegion(region)) return false;
  markHit(region, false);
  return true;
}

}  // namespace zanthe
