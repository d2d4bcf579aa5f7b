/*
 * Measures how long poor fixes have gone on since the current wait began, held as an optional
 * date. A fine request or a fine fix sets that date and a reset clears it; without a date, poor
 * fixes have no effect.
 */
#include "signal_processing/sensors/GPSDetector.hpp"

#include <utility>

#include "core/logging/LogFactory.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

// An empty function is replaced here, since calling it later would throw std::bad_function_call.
GPSDetector::GPSDetector(DateGenerator dateGenerator)
    : logger_(LogFactory::create(kLogScope)),
      dateGenerator_(dateGenerator ? std::move(dateGenerator)
                                   : DateGenerator([] { return Clock::system().now(); })) {
  isGPSRequestedButNotDetected_.fire(false);
}

void GPSDetector::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (!enabled) resetGPSDetector();
}

void GPSDetector::setRequestedAccuracy(double accuracy) {
  if (accuracy == requestedAccuracy_) return;
  requestedAccuracy_ = accuracy;
  if (accuracy <= kGpsAccuracyThreshold) {
    dateLastGPSLocationReceivedOrRequested_ = dateGenerator_();
  } else {
    resetGPSDetector();
  }
}

void GPSDetector::resetGPSDetector() {
  dateLastGPSLocationReceivedOrRequested_.reset();
  isGPSRequestedButNotDetected_.fire(false);
}

void GPSDetector::locationUpdated(const std::optional<Location>& location) {
  if (!isEnabled_ || !location) return;
  // The negated comparison also turns away a NaN request, which a plain greater-than test would
  // let through.
  if (!(requestedAccuracy_ <= kGpsAccuracyThreshold)) return;
  if (location->horizontalAccuracy <= kGpsAccuracyThreshold) {
    dateLastGPSLocationReceivedOrRequested_ = dateGenerator_();
    isGPSRequestedButNotDetected_.fire(false);
    return;
  }
  if (!dateLastGPSLocationReceivedOrRequested_) return;
  const double waited =
      dateGenerator_().timeIntervalSince(*dateLastGPSLocationReceivedOrRequested_);
  // With a wait begun at 0 s, a poor fix at 30 s fires nothing and one at 31 s fires true; the
  // start is not moved, so further poor fixes fire true again.
  if (kWaitingForGPSTimeIntervalThreshold < waited) isGPSRequestedButNotDetected_.fire(true);
}

}  // namespace zanthe
