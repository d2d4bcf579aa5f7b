/*
 * Two paths run through this code, and only one depends on being enabled. Downwards, each fix
 * picks a trigger accuracy and passes on a changed value; an accuracy request merely opens or
 * closes the window, so it takes effect with the next fix. Upwards, a change notice is read into a
 * plain value and fired on the graph queue through the shared output, which outlives the proxy if
 * a posted firing still holds it.
 */
#include "signal_processing/fence_tracker/ProxyFenceTracker.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/NumberText.hpp"
#include "signal_processing/internal/OnGraphQueue.hpp"

namespace zanthe {

ProxyFenceTracker::ProxyFenceTracker(std::shared_ptr<QLFenceTracker> fenceTracker,
                                     std::shared_ptr<QLFenceCheckOutManager> fenceCheckOutManager,
                                     std::shared_ptr<Executor> graphQueue, DateGenerator now)
    : logger_(LogFactory::create(kLogScope)),
      fenceTracker_(std::move(fenceTracker)),
      fenceCheckOutManager_(std::move(fenceCheckOutManager)),
      graphQueue_(std::move(graphQueue)),
      gpsGradeWindow_(std::move(now)),
      triggerAccuracy_(ZantheSDKContext::shared()
                           ->configurationSnapshot()
                           ->fenceTrackerGpsAccuracyTriggerThreshold) {}

// Also right for a proxy that was never enabled, as both calls return when there is no
// observation. Otherwise they raise the observation numbers, so firings still queued find a
// mismatch in the output they hold and drop themselves.
ProxyFenceTracker::~ProxyFenceTracker() {
  stopObservingFenceProximity();
  stopObservingFenceCheckOutManager();
}

void ProxyFenceTracker::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (enabled) {
    startObservingFenceProximity();
    startObservingFenceCheckOutManager();
  } else {
    stopObservingFenceProximity();
    stopObservingFenceCheckOutManager();
  }
}

void ProxyFenceTracker::setTriggerAccuracy(double accuracy) {
  // The starting value counts as the current one: a first fix that selects the GPS-grade threshold
  // sends nothing, while one that selects a different value is sent.
  if (accuracy == triggerAccuracy_) return;
  triggerAccuracy_ = accuracy;
  fenceTracker_->setFenceTriggerAccuracy(accuracy);
  logger_->info(kTriggerAccuracyChangedLine + internal::numberText(accuracy));
}

void ProxyFenceTracker::setRequestedAccuracy(double accuracy) {
  requestedAccuracy_ = accuracy;
  const double gps =
      ZantheSDKContext::shared()->configurationSnapshot()->fenceTrackerGpsAccuracyTriggerThreshold;
  // Nothing is compared with the previous request, so asking again for the same GPS-grade accuracy
  // restarts the 20 seconds.
  if (accuracy <= gps) {
    gpsGradeWindow_.open();
  } else {
    gpsGradeWindow_.close();
  }
}

void ProxyFenceTracker::locationUpdated(const std::optional<Location>& location) {
  if (!location) return;
  const auto configuration = ZantheSDKContext::shared()->configurationSnapshot();
  const double gps = configuration->fenceTrackerGpsAccuracyTriggerThreshold;
  const double wifi = configuration->fenceTrackerWifiAccuracyTriggerThreshold;
  // Stamped before the relaxed cases return, so a GPS-grade fix received under suppression still
  // counts: if suppression ends 5 s later, the next fix selects the strict accuracy for the rest
  // of the window.
  if (location->horizontalAccuracy <= gps) gpsGradeWindow_.open();
  if (suppression_.isActivated) return setTriggerAccuracy(wifi);
  if (configuration->useCaseType == ZantheSDKConstants::useCaseTypeRetail()) {
    return setTriggerAccuracy(wifi);
  }
  if (gpsGradeWindow_.isOpen()) return setTriggerAccuracy(gps);
  setTriggerAccuracy(wifi);
}

ClosestFence ProxyFenceTracker::readFocusedFence(QLFenceTracker& tracker) {
  const auto fence = tracker.focusedFence().get();
  ClosestFence closest = ClosestFence::none();
  if (!fence) return closest;
  closest.locationAccuracy = tracker.locationAccuracy();
  // Read once: the tracker may move it between two reads.
  const double distance = tracker.focalDistance();
  // No fence is named without a usable distance; the location accuracy set above is still
  // reported.
  if (std::isnan(distance)) return closest;
  closest.distance = distance;
  closest.fenceID = fence->ID().value_or("");
  closest.fenceAccuracy = fence->accuracy() == QLFence::kHighAccuracy
                              ? ClosestFence::FenceAccuracy::high
                              : ClosestFence::FenceAccuracy::low;
  return closest;
}

void ProxyFenceTracker::startObservingFenceProximity() {
  if (fenceObserver_) return;
  // The handler captures no `this`: the proxy ends the observation before it goes away.
  fenceObserver_ = fenceTracker_->focusedFence().addObserver(
      false, [tracker = std::weak_ptr(fenceTracker_), output = output_, queue = graphQueue_,
              observation = output_->fenceObservation](const auto&, const auto&) {
        // The weak capture keeps the handler from prolonging the tracker's life; a notice that
        // comes after its end is ignored.
        auto legacy = tracker.lock();
        if (!legacy) return;
        const ClosestFence closest = readFocusedFence(*legacy);
        internal::onGraphQueue(queue, [output, closest, observation] {
          // Compared when the firing runs, not when it is posted. Posted under number 0, it is
          // dropped once a stop has made the number 1, even if observing has started again.
          if (output->fenceObservation == observation) output->closestFocusedFence.fire(closest);
        });
      });
}

void ProxyFenceTracker::stopObservingFenceProximity() {
  if (!fenceObserver_) return;
  // The exchange empties the member, which lets a later start observe again.
  fenceTracker_->focusedFence().removeBlockKVObservation(std::exchange(fenceObserver_, nullptr));
  ++output_->fenceObservation;
}

void ProxyFenceTracker::startObservingFenceCheckOutManager() {
  if (fenceCheckOutManagerObserver_) return;
  fenceCheckOutManagerObserver_ = fenceCheckOutManager_->isCheckOutPending().addObserver(
      false, [manager = std::weak_ptr(fenceCheckOutManager_), output = output_, queue = graphQueue_,
              observation = output_->checkOutObservation](const bool&, const bool&) {
        auto legacy = manager.lock();
        if (!legacy) return;
        const bool pending = legacy->isCheckOutPending().get();
        internal::onGraphQueue(queue, [output, pending, observation] {
          if (output->checkOutObservation == observation) output->isCheckOutPending.fire(pending);
        });
      });
}

void ProxyFenceTracker::stopObservingFenceCheckOutManager() {
  if (!fenceCheckOutManagerObserver_) return;
  fenceCheckOutManager_->isCheckOutPending().removeBlockKVObservation(
      std::exchange(fenceCheckOutManagerObserver_, nullptr));
  ++output_->checkOutObservation;
}

}  // namespace zanthe
