#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"

namespace zanthe {

namespace {
double distanceBetween(const std::optional<Location>& from, const Location& to) {
  if (!from) return 0;
  return QLHaversineDistanceCoords(from->coordinate, to.coordinate);
}
}  // namespace

QLRuleFenceTracker::QLRuleFenceTracker(std::shared_ptr<QLRuleFenceCheckOutManager> checkOutManager,
                                       Settings settings)
    : checkOutManager_(std::move(checkOutManager)),
      settings_(std::move(settings)),
      enablement_({settings_.locationSensorAccess}),
      focalDistance_(std::numeric_limits<double>::quiet_NaN()) {}

double QLRuleFenceTracker::focalDistance() const {
  std::scoped_lock lock(mutex_);
  return focalDistance_;
}

double QLRuleFenceTracker::locationAccuracy() const {
  std::scoped_lock lock(mutex_);
  return locationAccuracy_;
}

void QLRuleFenceTracker::setFenceTriggerAccuracy(double accuracy) {
  std::scoped_lock lock(mutex_);
  settings_.fenceTriggerAccuracy = accuracy;
}

void QLRuleFenceTracker::setFences(const std::vector<std::shared_ptr<QLRuleFence>>& fences) {
  {
    std::scoped_lock lock(mutex_);
    fences_.assign(fences.begin(), fences.end());
    isFirstHit_ = true;
    lastClosestFenceEvaluationLocation_.reset();
  }
  // Hits of the fences before are no hits of these: the next fix judges them (the check-ins
  // restored meanwhile are left out then).
  hittingFences_.set({});
}

std::shared_ptr<const QLRuleSet> QLRuleFenceTracker::ruleSet() const {
  std::scoped_lock lock(mutex_);
  return ruleSet_;
}

void QLRuleFenceTracker::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  const auto fences = ruleSet ? ruleSet->fences() : std::vector<std::shared_ptr<QLRuleFence>>{};
  {
    std::scoped_lock lock(mutex_);
    ruleSet_ = std::move(ruleSet);
  }
  setFences(fences);
}

void QLRuleFenceTracker::setEnabled(bool enabled) {
  enablement_.setEnabled(enabled);
}

bool QLRuleFenceTracker::enabled() const {
  return enablement_.enabled();
}

bool QLRuleFenceTracker::isRefreshPending() const {
  std::scoped_lock lock(mutex_);
  return isRefreshPending_;
}

bool QLRuleFenceTracker::excluded(const QLRuleFence& fence) const {
  return settings_.isExcluded && settings_.isExcluded(fence);
}

double QLRuleFenceTracker::requiredAccuracy(int fenceAccuracy, double relaxedAccuracy) const {
  if (fenceAccuracy == QLFence::kHighAccuracy) return settings_.fenceTriggerAccuracy;
  return std::max(settings_.fenceTriggerAccuracy, relaxedAccuracy);
}

double QLRuleFenceTracker::requiredAccuracyFromFenceAccuracy(int fenceAccuracy) const {
  const double relaxed = settings_.relaxedAccuracy();
  std::scoped_lock lock(mutex_);
  return requiredAccuracy(fenceAccuracy, relaxed);
}

double QLRuleFenceTracker::lowestRequiredAccuracy() const {
  const double relaxed = settings_.relaxedAccuracy();
  std::scoped_lock lock(mutex_);
  double lowest = settings_.fenceTriggerAccuracy;
  for (const auto& fence : fences_)
    lowest = std::min(lowest, requiredAccuracy(fence->accuracy(), relaxed));
  return lowest;
}

bool QLRuleFenceTracker::isAccuracySufficientForHit(double accuracy, const QLFence& fence) const {
  return accuracy >= 0 && accuracy <= requiredAccuracyFromFenceAccuracy(fence.accuracy());
}

double QLRuleFenceTracker::desiredAccuracyFromFenceAccuracy(int fenceAccuracy) {
  return fenceAccuracy == QLFence::kHighAccuracy ? 10.0 : 50.0;
}

void QLRuleFenceTracker::locationUpdated(const Location& location) {
  bool refreshHits = false;
  bool refreshFocus = false;
  if (!enabled()) return;
  {
    std::scoped_lock lock(mutex_);
    locationAccuracy_ = location.horizontalAccuracy;
    const double hitDistance = distanceBetween(lastPointHitEvaluationLocation_, location);
    const double closestDistance = distanceBetween(lastClosestFenceEvaluationLocation_, location);
    deviceLocation_ = location;
    refreshHits = isFirstHit_ || hitDistance >= kHitRefreshDistance;
    lastPointHitEvaluationLocation_ = location;
    if (!lastClosestFenceEvaluationLocation_ || closestDistance >= kFocusRefreshDistance) {
      lastClosestFenceEvaluationLocation_ = location;
      refreshFocus = true;
    }
  }
  if (refreshHits) refreshHittingFences(location);
  if (refreshFocus) refreshFocusedFence();
}

void QLRuleFenceTracker::refreshHittingFences(const Location& location) {
  Fences hits;
  const double relaxed = settings_.relaxedAccuracy();
  {
    std::scoped_lock lock(mutex_);
    const double accuracy = location.horizontalAccuracy;
    const QLPoint device(location.coordinate);
    // A fix too coarse for some fence sets the first-hit mark (or leaves it set): a device at
    // rest is judged again by the next fix that may be fine enough, however little it moved.
    bool judgedForAll = accuracy >= 0;
    for (const auto& fence : fences_) {
      const bool sufficient =
          accuracy >= 0 && accuracy <= requiredAccuracy(fence->accuracy(), relaxed);
      if (!sufficient) judgedForAll = false;
      if (!sufficient || !fence->geometry() || excluded(*fence)) continue;
      if (checkOutManager_ && checkOutManager_->isFenceCheckedIn(*fence)) continue;
      if (fence->geometry()->intersects(device)) hits.push_back(fence);
    }
    isFirstHit_ = !judgedForAll;
  }
  hittingFences_.set(std::move(hits));
}

namespace {
// Distances to a circle are signed, those to an outline are not: inside a closed outline the
// distance to its edge counts as negative, so an area around the device ranks before a nearby
// circle it is not in.
double signedDistance(const QLGeometry& geometry, const QLPoint& device) {
  const double distance = geometry.distanceTo(device);
  const bool area = geometry.kind() == QLGeometryKind::box ||
                    (geometry.kind() == QLGeometryKind::polygonal &&
                     static_cast<const QLPolygonal&>(geometry).isClosed());
  return area && distance > 0 && geometry.intersects(device) ? -distance : distance;
}
}  // namespace

void QLRuleFenceTracker::refreshFocusedFence() {
  std::shared_ptr<const QLRuleFence> focused;
  {
    std::scoped_lock lock(mutex_);
    if (!deviceLocation_) return;
    const QLPoint device(deviceLocation_->coordinate);
    double best = std::numeric_limits<double>::infinity();
    double bestDistance = std::numeric_limits<double>::quiet_NaN();
    for (const auto& fence : fences_) {
      if (!fence->geometry() || excluded(*fence)) continue;
      const double distance = signedDistance(*fence->geometry(), device);
      if (std::isnan(distance)) continue;
      const double margin = desiredAccuracyFromFenceAccuracy(fence->accuracy());
      const double ranked = distance >= 0 ? distance + margin : distance - margin;
      if (ranked < best) {
        best = ranked;
        bestDistance = distance;
        focused = fence;
      }
    }
    focalDistance_ = bestDistance;
  }
  focusedFence_.set(std::move(focused));
}

void QLRuleFenceTracker::enablementOfSpatialObjects(const SpatialObjects& /*objects*/,
                                                    bool /*enabled*/) {
  enablementOfSpatialObjectsChanged();
}

void QLRuleFenceTracker::enablementOfSpatialObjectsChanged() {
  {
    std::scoped_lock lock(mutex_);
    isRefreshPending_ = true;
  }
  auto queue = settings_.queue ? settings_.queue : QLZantheQueue();
  queue->async([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    std::optional<Location> location;
    {
      std::scoped_lock lock(self->mutex_);
      self->isRefreshPending_ = false;
      if (!self->settings_.mayRefresh()) return;
      location = self->deviceLocation_;
    }
    if (location) self->refreshHittingFences(*location);
    self->refreshFocusedFence();
  });
}

}  // namespace zanthe
