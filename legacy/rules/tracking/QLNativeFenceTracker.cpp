/*
 * Sorts the fences into those to monitor, those awaiting a check-out and those the device hits,
 * and publishes each list through an observable property. A rule set passes its fences to
 * setFences, which rebuilds the first two lists; a fix rebuilds all three and is then published
 * itself. Each list is built under mutex_ and assigned after its release. An enablement change
 * rebuilds only the first two, on the queue, so hits wait for the next fix.
 */
#include "legacy/rules/tracking/QLNativeFenceTracker.hpp"

#include <utility>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"

namespace zanthe {

// The accesses stand in the order of kRegionMonitoringSensor and kLocationSensor, which index the
// tokens.
QLNativeFenceTracker::QLNativeFenceTracker(
    std::shared_ptr<QLRuleFenceCheckOutManager> checkOutManager, Settings settings)
    : checkOutManager_(std::move(checkOutManager)),
      settings_(std::move(settings)),
      enablement_({settings_.regionMonitoringSensorAccess, settings_.locationSensorAccess}) {}

void QLNativeFenceTracker::setFences(const std::vector<std::shared_ptr<QLRuleFence>>& fences) {
  {
    std::scoped_lock lock(mutex_);
    fences_.assign(fences.begin(), fences.end());
    hasRuleSet_ = !fences.empty();
  }
  refreshMonitoredFences();
  // The new fences have reached the sensor; it starts over them.
  if (!fences.empty()) enablement_.renew(kRegionMonitoringSensor);
}

bool QLNativeFenceTracker::enabled() const {
  return enablement_.enabled();
}

std::shared_ptr<const QLRuleSet> QLNativeFenceTracker::ruleSet() const {
  std::scoped_lock lock(mutex_);
  return ruleSet_;
}

void QLNativeFenceTracker::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  // Read before the move below, which leaves ruleSet null.
  const auto fences = ruleSet ? ruleSet->fences() : std::vector<std::shared_ptr<QLRuleFence>>{};
  {
    std::scoped_lock lock(mutex_);
    ruleSet_ = std::move(ruleSet);
  }
  setFences(fences);
}

void QLNativeFenceTracker::setEnabled(bool enabled) {
  enablement_.setEnabled(enabled);
}

std::optional<QLPoint> QLNativeFenceTracker::deviceGeometry() const {
  std::scoped_lock lock(mutex_);
  return deviceGeometry_;
}

double QLNativeFenceTracker::locationAccuracy() const {
  std::scoped_lock lock(mutex_);
  return locationAccuracy_;
}

bool QLNativeFenceTracker::isRefreshPending() const {
  std::scoped_lock lock(mutex_);
  return isRefreshPending_;
}

bool QLNativeFenceTracker::excluded(const QLRuleFence& fence) const {
  return settings_.isExcluded && settings_.isExcluded(fence);
}

void QLNativeFenceTracker::locationUpdated(const Location& location) {
  if (!enabled()) return;
  {
    std::scoped_lock lock(mutex_);
    // Without fences the fix is dropped whole: neither the device state nor the published location
    // changes.
    if (!hasRuleSet_) return;
    deviceGeometry_ = QLPoint(location.coordinate);
    locationAccuracy_ = location.horizontalAccuracy;
  }
  refreshMonitoredFences();
  refreshHittingFences(location);
  // Assigned last, so whoever reads the lists on this change finds them already judged for the
  // fix.
  location_.set(location);
}

void QLNativeFenceTracker::refreshMonitoredFences() {
  Fences monitored;
  Fences awaiting;
  {
    std::scoped_lock lock(mutex_);
    for (const auto& fence : fences_) {
      // Region monitoring watches circles only.
      const auto& geometry = fence->geometry();
      // A fence of another shape stays out of both lists even when checked in, yet it can still be
      // hit, since hits are tested against any geometry.
      if (!geometry || geometry->kind() != QLGeometryKind::circle) continue;
      const bool checkedIn = checkOutManager_ && checkOutManager_->isFenceCheckedIn(*fence);
      // A checked-in, excluded circle lands in both lists; an excluded one not checked in lands in
      // neither. The awaiting list is thus always a subset of the monitored one.
      if (checkedIn || !excluded(*fence)) monitored.push_back(fence);
      if (checkedIn) awaiting.push_back(fence);
    }
  }
  monitoredFences_.set(std::move(monitored));
  awaitingCheckOut_.set(std::move(awaiting));
}

void QLNativeFenceTracker::refreshHittingFences(const Location& location) {
  Fences hits;
  {
    std::scoped_lock lock(mutex_);
    const QLPoint device(location.coordinate);
    const double accuracy = location.horizontalAccuracy;
    // A negative or too coarse accuracy skips the loop, so the assignment below empties the hits
    // rather than keeping those of the previous fix.
    if (accuracy >= 0 && accuracy <= kCheckInAccuracyThreshold) {
      for (const auto& fence : fences_) {
        if (!fence->geometry() || excluded(*fence)) continue;
        if (checkOutManager_ && checkOutManager_->isFenceCheckedIn(*fence)) continue;
        if (fence->geometry()->intersects(device)) hits.push_back(fence);
      }
    }
  }
  hittingFences_.set(std::move(hits));
}

void QLNativeFenceTracker::enablementOfSpatialObjects(const SpatialObjects& /*objects*/,
                                                      bool /*enabled*/) {
  enablementOfSpatialObjectsChanged();
}

void QLNativeFenceTracker::enablementOfSpatialObjectsChanged() {
  {
    std::scoped_lock lock(mutex_);
    // Set before the task is queued, so that the task's own clearing comes after it.
    isRefreshPending_ = true;
  }
  auto queue = settings_.queue ? settings_.queue : QLZantheQueue();
  // The weak pointer keeps a queued task from prolonging the tracker's life.
  queue->async([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    {
      std::scoped_lock lock(self->mutex_);
      self->isRefreshPending_ = false;
    }
    self->refreshMonitoredFences();
  });
}

}  // namespace zanthe
