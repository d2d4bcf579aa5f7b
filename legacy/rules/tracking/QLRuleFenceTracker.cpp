#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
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
  setFenceIndex(std::make_shared<const QLFenceIndex>(Fences(fences.begin(), fences.end())));
}

void QLRuleFenceTracker::setFenceIndex(std::shared_ptr<const QLFenceIndex> fences) {
  {
    std::scoped_lock lock(mutex_);
    fences_ = std::move(fences);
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
  auto fences = ruleSet ? ruleSet->index()->fenceIndex()
                        : std::make_shared<const QLFenceIndex>(Fences{});
  {
    std::scoped_lock lock(mutex_);
    ruleSet_ = std::move(ruleSet);
  }
  setFenceIndex(std::move(fences));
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
  if (!fences_) return lowest;
  for (const bool high : {true, false}) {
    if (!fences_->holdsAccuracy(high)) continue;
    lowest = std::min(lowest, requiredAccuracy(high ? QLFence::kHighAccuracy : 0, relaxed));
  }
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
  location_.set(location);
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
    // Whether it is fine enough depends only on the fences' accuracy classes.
    const auto sufficientFor = [&](int fenceAccuracy) {
      return accuracy >= 0 && accuracy <= requiredAccuracy(fenceAccuracy, relaxed);
    };
    const bool judgedForAll =
        accuracy >= 0 &&
        (!fences_->holdsAccuracy(true) || sufficientFor(QLFence::kHighAccuracy)) &&
        (!fences_->holdsAccuracy(false) || sufficientFor(0));
    // The index narrows to the fences that could hold the point, in list order.
    const Fences& fences = fences_->fences();
    for (const std::size_t i : fences_->fencesNear(device)) {
      const auto& fence = fences[i];
      if (!sufficientFor(fence->accuracy()) || !fence->geometry() || excluded(*fence)) continue;
      if (checkOutManager_ && checkOutManager_->isFenceCheckedIn(*fence)) continue;
      if (fence->geometry()->intersects(device)) hits.push_back(fence);
    }
    isFirstHit_ = !judgedForAll;
  }
  hittingFences_.set(std::move(hits));
}

namespace {
// The least that desiredAccuracyFromFenceAccuracy adds for any fence.
double lowestRankingMargin() {
  return std::min(QLRuleFenceTracker::desiredAccuracyFromFenceAccuracy(QLFence::kHighAccuracy),
                  QLRuleFenceTracker::desiredAccuracyFromFenceAccuracy(0));
}
// Where the search for the focused fence starts, and its widest reach (half the Earth's
// circumference: beyond it every fence is a candidate).
constexpr double kFirstFocusReach = 500;         // metres
constexpr double kWidestFocusReach = 2.0016e7;  // metres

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
    if (!deviceLocation_ || !fences_) return;
    const QLPoint device(deviceLocation_->coordinate);
    const Fences& fences = fences_->fences();
    double bestDistance = std::numeric_limits<double>::quiet_NaN();
    // The fences within a reach, widened until the best of them ranks within the reach plus the
    // least margin: a fence farther than the reach (never one around the device) ranks above
    // that, so it cannot win. Candidates come in list order, so ties go to the same fence as a
    // walk of the whole list.
    for (double reach = kFirstFocusReach;; reach *= 4) {
      const bool widest = reach >= kWidestFocusReach;
      const auto candidates =
          widest ? std::vector<std::size_t>{} : fences_->fencesNear(QLCircle(device, reach));
      const auto consider = [&](std::size_t i, double& best) {
        const auto& fence = fences[i];
        if (!fence->geometry() || excluded(*fence)) return;
        const double distance = signedDistance(*fence->geometry(), device);
        if (std::isnan(distance)) return;
        const double margin = desiredAccuracyFromFenceAccuracy(fence->accuracy());
        const double ranked = distance >= 0 ? distance + margin : distance - margin;
        if (ranked < best) {
          best = ranked;
          bestDistance = distance;
          focused = fence;
        }
      };
      double best = std::numeric_limits<double>::infinity();
      focused.reset();
      bestDistance = std::numeric_limits<double>::quiet_NaN();
      if (widest || candidates.size() == fences.size()) {
        for (std::size_t i = 0; i < fences.size(); ++i) consider(i, best);
        break;
      }
      for (const std::size_t i : candidates) consider(i, best);
      if (focused && best <= reach + lowestRankingMargin()) break;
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
