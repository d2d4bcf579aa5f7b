/*
 * Works out from incoming location fixes which enabled fences the device hits and which fence is
 * in focus, and fires both results. A fix becomes a point or, after significant movement, a line
 * back to an earlier reference fix, and that geometry is tested against indexed fence collections.
 * Hits and focus have separate distance limits, so a small move may evaluate neither. Results
 * depend on the fixes seen before, kept as reference locations, and on a window that holds back
 * coarser fixes while GPS accuracy is awaited.
 */
#include "signal_processing/fence_tracker/FenceTracker.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "geometry/GeoLine.hpp"
#include "geometry/LocationGeometry.hpp"

namespace zanthe {

FenceTracker::FenceTracker(DateGenerator dateGenerator)
    : gpsGradeWindow_(std::move(dateGenerator)) {}

// The fix is stored even while disabled, but it is evaluated only when the tracker is enabled.
void FenceTracker::setLocation(const Location& location) {
  location_ = location;
  if (isEnabled_) locationUpdated();
}

void FenceTracker::setRequestedAccuracy(double accuracy) {
  const double old = std::exchange(requestedAccuracy_, accuracy);
  // The new value is already stored at this point, so a change made while disabled leaves the
  // window alone, and repeating that value later does not move it either.
  if (!isEnabled_ || accuracy == old) return;
  const double gps =
      ZantheSDKContext::shared()->configurationSnapshot()->fenceTrackerGpsAccuracyTriggerThreshold;
  if (accuracy <= gps) {
    gpsGradeWindow_.open();
  } else {
    gpsGradeWindow_.close();
  }
}

void FenceTracker::setIsEnabled(bool enabled) {
  const bool old = std::exchange(isEnabled_, enabled);
  // Only the step from enabled to disabled clears the outputs: subscribers get an empty hit list
  // and no focused fence, once. Dropping collections_ releases the indexes; collectionsFor() tests
  // for their presence and builds them again when next needed.
  if (old && !enabled) {
    collections_.reset();
    hittingFences_.fire({});
    closestFocusedFence_.fire(std::nullopt);
  }
}

bool FenceTracker::isAccuracySufficientForHit(double accuracy) const {
  return isAccuracySufficientForHit(accuracy, *ZantheSDKContext::shared()->configurationSnapshot());
}

// Grades a fix against two limits. With example limits of 20 m for GPS and 100 m for Wi-Fi, a fix
// of 10 m passes at once and one of 150 m fails. One of 65 m passes under a relaxed condition
// (suppression, the retail use case or the native engine); otherwise it has to wait until the
// window has been opened and is no longer open.
bool FenceTracker::isAccuracySufficientForHit(double accuracy,
                                              const Configuration& configuration) const {
  if (accuracy <= configuration.fenceTrackerGpsAccuracyTriggerThreshold) return true;
  const bool wifiGrade = accuracy <= configuration.fenceTrackerWifiAccuracyTriggerThreshold;
  const bool relaxed = suppression_.isActivated ||
                       configuration.useCaseType == ZantheSDKConstants::useCaseTypeRetail() ||
                       ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native;
  if (relaxed && wifiGrade) return true;
  // Never asked for nor seen, or still waited for.
  if (!gpsGradeWindow_.openedAt() || gpsGradeWindow_.isOpen()) return false;
  return wifiGrade;
}

bool FenceTracker::isAccuracyAtLeastMinRequiredForHighAccuracyFence(double accuracy) const {
  return accuracy <= ZantheSDKContext::shared()
                         ->configurationSnapshot()
                         ->fenceTrackerMinAccuracyRequiredForHighAccuracyFence;
}

bool FenceTracker::isMovementSignificant(const GeoPoint& from, const GeoPoint& to) const {
  return isMovementSignificant(from, to,
                               ZantheSDKContext::shared()
                                   ->configurationSnapshot()
                                   ->fenceTrackerSignificantMovementThreshold);
}

// The limit itself counts as significant, so a threshold of 0 makes every pair of points
// significant, even equal ones.
bool FenceTracker::isMovementSignificant(const GeoPoint& from, const GeoPoint& to,
                                         double threshold) {
  return threshold <= from.distanceTo(to);
}

DeviceGeometry FenceTracker::refreshDeviceHittingGeometryForLocation(const Location& location) {
  return refreshDeviceHittingGeometryForLocation(
      location, *ZantheSDKContext::shared()->configurationSnapshot());
}

// Keeps a reference fix and returns a line once the device is far enough from it. The reference
// stays put during small moves, so they add up: with a threshold of 100 m, fixes 40 m and 80 m
// away give points, and one 120 m away gives a line to the reference and becomes the new
// reference.
DeviceGeometry FenceTracker::refreshDeviceHittingGeometryForLocation(
    const Location& location, const Configuration& configuration) {
  // Cleared on each call because locationUpdated() reads it right after; a value left from an
  // earlier fix would force a hit evaluation that is not due.
  isFirstHit_ = false;
  const GeoPoint point = locationPoint(location);
  DeviceGeometry pointGeometry{point, location};
  if (!isAccuracySufficientForHit(location.horizontalAccuracy, configuration)) {
    // Forgetting the reference keeps a later line from spanning the stretch with insufficient
    // fixes; the next sufficient fix starts over as a first hit.
    lastDeviceHittingGeometryEvaluationLocation_.reset();
    return pointGeometry;
  }
  if (!lastDeviceHittingGeometryEvaluationLocation_) {
    lastDeviceHittingGeometryEvaluationLocation_ = location;
    isFirstHit_ = true;
    return pointGeometry;
  }
  const GeoPoint reference = locationPoint(*lastDeviceHittingGeometryEvaluationLocation_);
  if (!isMovementSignificant(reference, point,
                             configuration.fenceTrackerSignificantMovementThreshold)) {
    return pointGeometry;
  }
  // The line has to be built before the reference moves to this fix, or both of its ends would be
  // the same place.
  DeviceGeometry movement{GeoLine(point, reference), location};
  lastDeviceHittingGeometryEvaluationLocation_ = location;
  return movement;
}

std::vector<HittingGeoFeature> FenceTracker::refreshHittingFences(
    const FenceCollection& entire, const FenceCollection& lowAccuracy,
    const DeviceGeometry& device) const {
  return refreshHittingFences(entire, lowAccuracy, device,
                              *ZantheSDKContext::shared()->configurationSnapshot());
}

// Gathers hits in two passes. The first tests the device geometry against all fences, provided the
// fix meets the minimum accuracy; high-accuracy fences also need it to be sufficient for a hit.
// The second adds low-accuracy fences that enclose the location's own geometry, and runs however
// coarse the fix is.
std::vector<HittingGeoFeature> FenceTracker::refreshHittingFences(
    const FenceCollection& entire, const FenceCollection& lowAccuracy, const DeviceGeometry& device,
    const Configuration& configuration) const {
  const double accuracy = device.location.horizontalAccuracy;
  std::vector<Fence> fences;
  if (accuracy <= configuration.fenceTrackerMinAccuracyRequiredForHighAccuracyFence) {
    // The same accuracy for every fence: decided once, not per fence.
    const bool sufficient = isAccuracySufficientForHit(accuracy, configuration);
    fences = entire.fencesHitting(device.geometry, [sufficient](const Fence& fence) {
      return fence.accuracy() == Fence::FenceAccuracy::low || sufficient;
    });
  }
  if (!lowAccuracy.fences().empty()) {
    for (auto& fence : lowAccuracy.fencesEnclosing(locationGeometry(device.location))) {
      fences.push_back(std::move(fence));
    }
    // Fences are equal by identifier; the first occurrence stays.
    std::unordered_set<std::string> seen;
    // A low-accuracy fence can come out of both passes. The set is captured by reference so that
    // all calls of the predicate share it; insert() reports false for an identifier met before,
    // and that entry is erased.
    std::erase_if(fences, [&](const Fence& f) { return !seen.insert(f.geoFeatureId()).second; });
  }
  std::vector<HittingGeoFeature> hits;
  hits.reserve(fences.size());
  for (auto& fence : fences)
    hits.push_back(HittingGeoFeature{std::move(fence), std::nullopt, location_});
  return hits;
}

double FenceTracker::distanceOffset(Fence::FenceAccuracy accuracy) {
  return accuracy == Fence::FenceAccuracy::high ? kMaximumGPSAccuracy : kMaximumNonGPSAccuracy;
}

std::optional<Fence> FenceTracker::refreshFocusedFence(const FenceCollection& highAccuracy,
                                                       const FenceCollection& lowAccuracy,
                                                       const DeviceGeometry& device) {
  return chooseFocusedFence(highAccuracy.closestFence(device.geometry),
                            lowAccuracy.closestFence(device.geometry));
}

// Compares the two nearest fences after adding to each distance the offset of its accuracy class,
// so the class weighs in as well as the distance. The high-accuracy fence wins only with a
// strictly smaller sum; a tie goes to the low-accuracy one.
std::optional<Fence> FenceTracker::chooseFocusedFence(FenceCollection::Closest high,
                                                      FenceCollection::Closest low) {
  const double highDistance = high.distanceToFence + distanceOffset(Fence::FenceAccuracy::high);
  const double lowDistance = low.distanceToFence + distanceOffset(Fence::FenceAccuracy::low);
  if (highDistance < lowDistance) return std::move(high.fence);
  return std::move(low.fence);
}

// Evaluates the stored fix in a fixed order: measure distances to the earlier fixes, derive the
// geometry, decide what is due, then fire hits before focus. The distances must be taken first,
// because the reference locations are overwritten further down.
void FenceTracker::locationUpdated() {
  const Location location = location_;
  const GeoPoint point = locationPoint(location);
  const double hitDistance = lastPointHitEvaluationLocation_
                                 ? point.distanceTo(locationPoint(*lastPointHitEvaluationLocation_))
                                 : kNoDistance;
  const double focusDistance =
      lastFocusedFenceEvaluationLocation_
          ? point.distanceTo(locationPoint(*lastFocusedFenceEvaluationLocation_))
          : kNoDistance;
  // One snapshot serves the whole evaluation, so the thresholds can't change between its steps;
  // the overloads taking a Configuration exist for this.
  const auto snapshot = ZantheSDKContext::shared()->configurationSnapshot();
  const Configuration& configuration = *snapshot;
  const DeviceGeometry device = refreshDeviceHittingGeometryForLocation(location, configuration);
  // Focus is due on the first evaluation and again once the device is at least the configured
  // distance from the fix where focus was last evaluated.
  const bool focusDue = !lastFocusedFenceEvaluationLocation_ ||
                        configuration.fenceTrackerFocusedFenceReevaluationDistance <= focusDistance;
  if (location.horizontalAccuracy <= configuration.fenceTrackerGpsAccuracyTriggerThreshold) {
    gpsGradeWindow_.open();
  }
  // A movement line is always tested, as it may cross a fence that neither end touches. A point is
  // tested on a first hit or after enough distance.
  bool hitsDue = true;
  if (device.geometry.is<GeoPoint>()) {
    hitsDue = isFirstHit_ || configuration.fenceTrackerHittingReevaluationDistance <= hitDistance;
    lastPointHitEvaluationLocation_ = location;
  }
  // Leaving before the fences are read spares pulling the list and checking the collections for a
  // fix that would fire nothing.
  if (!hitsDue && !focusDue) return;

  auto fences = enabledFences_.value();
  // Without a fence list nothing fires, and the focus reference stays as it was, so a first focus
  // evaluation remains due for the next fix.
  if (!fences) return;
  const Collections& collections = collectionsFor(*fences);
  if (hitsDue) {
    hittingFences_.fire(
        refreshHittingFences(collections.entire, collections.low, device, configuration));
  }
  if (focusDue) {
    lastFocusedFenceEvaluationLocation_ = location;
    closestFocusedFence_.fire(refreshFocusedFence(collections.high, collections.low, device));
  }
}

const FenceTracker::Collections& FenceTracker::collectionsFor(const FenceList& list) {
  // Indexing the collections costs most of an evaluation over many fences, and the enabled fences
  // seldom change between two fixes: the same version is the same list, known at once. Otherwise
  // identifiers alone would keep a moved fence's old shape, so the collections are reused only
  // for a list identical in every field and in order.
  if (collections_ && collectionsList_ && collectionsList_->hasVersionOf(list)) {
    return *collections_;
  }
  const auto& fences = list.fences();
  // Remembering the new list before the comparison lets the next call with this version stop at
  // the quick check above, even when the collections are kept. The comparison therefore uses the
  // fences inside collections_, which still show what was indexed.
  collectionsList_ = list;
  if (collections_ &&
      std::ranges::equal(collections_->entire.fences(), fences,
                         [](const Fence& a, const Fence& b) { return a.isIdenticalTo(b); })) {
    return *collections_;
  }
  std::vector<Fence> high;
  std::vector<Fence> low;
  // Any accuracy other than high goes to the low collection, so each fence is in exactly one of
  // the two as well as in the entire one.
  for (const auto& fence : fences) {
    (fence.accuracy() == Fence::FenceAccuracy::high ? high : low).push_back(fence);
  }
  // Copies of a fence share its polygon's vertices, so the three collections hold each shape once.
  collections_.emplace(Collections{FenceCollection(fences), FenceCollection(std::move(high)),
                                   FenceCollection(std::move(low))});
  return *collections_;
}

}  // namespace zanthe
