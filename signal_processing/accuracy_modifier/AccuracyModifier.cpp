/*
 * Turns the fence, movement, starvation and suppression state set by the graph into an accuracy to
 * request and a demand for the motion sensor. The setters store their input and then run one
 * shared update. The accuracy comes from an ordered chain of rules in which the first match wins,
 * and the motion decision builds on the accuracy just fired.
 */
#include "signal_processing/accuracy_modifier/AccuracyModifier.hpp"

#include <algorithm>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/NumberText.hpp"

namespace zanthe {

AccuracyModifier::AccuracyModifier() : logger_(LogFactory::create(kLogScope)) {
  requestedAccuracy_.fire(kMinAccuracy);
}

void AccuracyModifier::setClosestFocusedFence(const ClosestFence& value) {
  closestFocusedFence_ = value;
  update();
}

void AccuracyModifier::setIsCheckoutPending(bool value) {
  isCheckoutPending_ = value;
  update();
}

void AccuracyModifier::setIsImmobile(bool value) {
  isImmobile_ = value;
  update();
}

void AccuracyModifier::setIsStarved(bool value) {
  isStarved_ = value;
  update();
}

void AccuracyModifier::setSuppression(const AccuracySuppression& value) {
  suppression_ = value;
  update();
}

void AccuracyModifier::setIsRuleSetEmpty(bool value) {
  isRuleSetEmpty_ = value;
  update();
}

// The accuracy has to fire first: the motion decision reads requestedAccuracy_.lastValue(), so in
// the reverse order it would judge by the previous accuracy.
void AccuracyModifier::update() {
  requestedAccuracy_.fire(refreshAccuracy());
  requiresMotionSensor_.fire(determineMotionSensorRequirement());
}

double AccuracyModifier::refreshAccuracy() const {
  const auto context = ZantheSDKContext::shared();
  if (context->triggerEngine() == TriggerEngine::native) return maxAccuracy_;
  if (isRuleSetEmpty_) return kMinAccuracy;
  // Immobility coarsens the request only in the background; in the foreground the later rules
  // still decide.
  if (isImmobile_ && context->applicationState() == SDKApplicationState::background) {
    return kMinAccuracy;
  }
  if (suppression_.isActivated) return suppression_.suppressionAccuracy;
  if (isStarved_) return kMaxNonGPSAccuracy;

  const auto snapshot = context->configurationSnapshot();

  const Configuration& configuration = *snapshot;
  const double trackingThreshold = configuration.fenceTrackerGpsAccuracyTrackingThreshold;
  const double distance = closestFocusedFence_.distance;
  const auto accuracy = closestFocusedFence_.fenceAccuracy;
  // The comparison is strict, so a fence exactly at the threshold counts as near and a pending
  // check-out does not coarsen the request there.
  if ((accuracy == ClosestFence::FenceAccuracy::low || isCheckoutPending_) &&
      trackingThreshold < distance) {
    return kMaxNonGPSAccuracy;
  }
  if (trackingThreshold < distance) {
    logger_->debug(kFartherThanTrackingLine);
    // With a coefficient of 0.9, a fence 1000 m away asks for 900 m, while one 5000 m away gives
    // 4500 and is capped at 3000.
    return std::min(distance * configuration.accuracyModifierFocalDistanceCoefficient,
                    kMinAccuracy);
  }
  if (distance <= trackingThreshold) {
    logger_->debug(kWithinTrackingLine);
    return accuracy == ClosestFence::FenceAccuracy::high ? maxAccuracy_ : kMaxNonGPSAccuracy;
  }
  // Reached only when both comparisons above are false, which takes a distance or threshold that
  // is not a number.
  logger_->debug(std::string(kDefaultingLine) + internal::numberText(kMinAccuracy));
  return kMinAccuracy;
}

bool AccuracyModifier::determineMotionSensorRequirement() const {
  const auto context = ZantheSDKContext::shared();
  // Tested before immobility, so an immobile device in this state still does without the motion
  // sensor.
  if (context->triggerEngine() == TriggerEngine::ql &&
      context->applicationState() == SDKApplicationState::background &&
      context->configurationSnapshot()->disableBackgroundLocation ==
          ZantheSDKConstants::disableBackgroundLocationQL()) {
    return false;
  }
  if (isImmobile_) return true;
  const auto last = requestedAccuracy_.lastValue();
  return last && *last <= kMotionSensorAccuracyThreshold;
}

}  // namespace zanthe
