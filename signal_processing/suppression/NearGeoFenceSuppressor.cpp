/*
 * Turns closest-fence updates into a timed suppression signal. A fence update only decides whether
 * the timer starts or stops; the activated values are fired by the timer's ticks, which derive the
 * phase from the time since the start. Every ending goes through stopSuppression(), which fires an
 * inactive value and clears the start time, fence id and timer together. The shared state has no
 * lock, so calls belong on the graph's queue.
 */
#include "signal_processing/suppression/NearGeoFenceSuppressor.hpp"

#include <cmath>
#include <utility>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"

namespace zanthe {

std::shared_ptr<NearGeoFenceSuppressor> NearGeoFenceSuppressor::create(GraphTiming timing) {
  return std::make_shared<NearGeoFenceSuppressor>(std::move(timing));
}

NearGeoFenceSuppressor::NearGeoFenceSuppressor(GraphTiming timing)
    : timing_(std::move(timing)), logger_(LogFactory::create(kLogScope)) {
  nearFenceSuppression_.fire(
      {false, ZantheSDKContext::shared()->configurationSnapshot()->accuracySuppressionMinAccuracy});
}

// Enabling also fires an inactive value and does not re-evaluate the stored fence, so suppression
// can start only with the next fence update.
void NearGeoFenceSuppressor::setIsEnabled(bool value) {
  if (isEnabled_ == value) return;
  isEnabled_ = value;
  stopSuppression();
}

void NearGeoFenceSuppressor::setProcessMode(LocationProcessMode value) {
  if (processMode_ == value) return;
  processMode_ = value;
  stopSuppression();
}

void NearGeoFenceSuppressor::setClosestFocusedFence(const ClosestFence& value) {
  closestFocusedFence_ = value;
  closestFenceUpdated();
}

// Reads the last fired value, not the timer, so it stays false between arming the timer and the
// first tick.
bool NearGeoFenceSuppressor::isSuppressing() const {
  const auto last = nearFenceSuppression_.lastValue();
  return last && last->isActivated;
}

void NearGeoFenceSuppressor::closestFenceUpdated() {
  const auto context = ZantheSDKContext::shared();
  const auto snapshot = context->configurationSnapshot();
  const Configuration& configuration = *snapshot;
  // Checked before isEnabled_, so even a disabled node fires an inactive value here.
  if (context->triggerEngine() == TriggerEngine::native ||
      !configuration.accuracySuppressionEnabled || closestFocusedFence_.fenceID.empty() ||
      processMode_ != LocationProcessMode::continuousUpdate) {
    stopSuppression();
    return;
  }
  if (!isEnabled_) return;
  if (closestFocusedFence_.locationAccuracy > kMinSuppressionAccuracy) return;
  // After this stop the method carries on, so the same update can start suppression afresh for the
  // new fence.
  if (isSuppressing() && closestFocusedFence_.fenceID != suppressionFenceID_ &&
      requestedAccuracy_ <= kMinSuppressionAccuracy) {
    stopSuppression();
  }
  const double distance = closestFocusedFence_.distance;
  if (0 <= distance && distance < configuration.fenceTrackerGpsAccuracyTrackingThreshold) {
    startSuppression();
    unsuppressionCount_ = 0;
    return;
  }
  if (requestedAccuracy_ > kMinSuppressionAccuracy) {
    unsuppressionCount_ = 0;
    return;
  }
  // Updates rejected above for a coarse fix neither raise nor reset this count.
  if (++unsuppressionCount_ >= kUnsuppressionDistanceToFenceUpdateCountLimit) stopSuppression();
}

void NearGeoFenceSuppressor::startSuppression() {
  if (isSuppressing()) return;
  suppressionStartTime_ = timing_.dateGenerator();
  suppressionFenceID_ = closestFocusedFence_.fenceID;
  startSuppressionTimer();
}

void NearGeoFenceSuppressor::startSuppressionTimer() {
  if (suppressionTimer_.armed()) return;
  suppressionTimer_.arm(weak_from_this(), timing_, kCheckForSuppressionInterval, /*repeats=*/true,
                        &NearGeoFenceSuppressor::updateSuppression);
  logger_->info(kStartedLine);
}

void NearGeoFenceSuppressor::updateSuppression() {
  // A tick that arrives after a stop finds no start time and cannot reactivate the suppression.
  if (!suppressionStartTime_) return;
  const auto snapshot = ZantheSDKContext::shared()->configurationSnapshot();
  const Configuration& configuration = *snapshot;
  const double fine = configuration.accuracySuppressionMaxAccuracy;
  const double elapsed = timing_.dateGenerator().timeIntervalSince(*suppressionStartTime_);
  const double grace = configuration.accuracySuppressionGracePeriod;
  if (elapsed <= grace) {
    nearFenceSuppression_.fire({true, fine});
    return;
  }
  // With 180 s grace, 60 s coarse and 30 s fine, 200 s elapsed gives fmod(20, 90) = 20, which is
  // coarse; 250 s gives 70, which is fine.
  const double coarsePhase = configuration.accuracySuppressionMinAccuracyTimeInterval;
  const double phase = std::fmod(
      elapsed - grace, coarsePhase + configuration.accuracySuppressionMaxAccuracyTimeInterval);
  if (phase < coarsePhase) {
    nearFenceSuppression_.fire({true, configuration.accuracySuppressionMinAccuracy});
  } else {
    nearFenceSuppression_.fire({true, fine});
  }
}

// Fires even when nothing is running; only the log line depends on an armed timer.
void NearGeoFenceSuppressor::stopSuppression() {
  nearFenceSuppression_.fire(
      {false, ZantheSDKContext::shared()->configurationSnapshot()->accuracySuppressionMinAccuracy});
  suppressionStartTime_.reset();
  suppressionFenceID_.clear();
  stopSuppressionTimer();
}

void NearGeoFenceSuppressor::stopSuppressionTimer() {
  if (!suppressionTimer_.armed()) return;
  suppressionTimer_.clear();
  logger_->info(kStoppedLine);
}

}  // namespace zanthe
