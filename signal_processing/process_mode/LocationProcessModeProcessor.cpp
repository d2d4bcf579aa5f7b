/*
 * Turns the distance to the closest fence and a set of gating flags into one delivery mode.
 * Setters store their input, and those that trigger a decision go through update(), which has
 * refreshLocationProcessMode() decide from the stored inputs and the shared context and then fires
 * the result. No earlier decision is consulted, so the outcome depends only on the present inputs.
 */
#include "signal_processing/process_mode/LocationProcessModeProcessor.hpp"

#include <limits>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"

namespace zanthe {

LocationProcessModeProcessor::LocationProcessModeProcessor()
    : logger_(LogFactory::create(kLogScope)) {
  locationProcessMode_.fire(LocationProcessMode::continuousUpdate);
}

void LocationProcessModeProcessor::assignFlag(bool& field, bool value) {
  if (field == value) return;
  // Stored before update(), because the decision reads the members.
  field = value;
  update();
}

void LocationProcessModeProcessor::setIsEnabled(bool value) {
  assignFlag(isEnabled_, value);
}
void LocationProcessModeProcessor::setIsRuleSetEmpty(bool value) {
  assignFlag(isRuleSetEmpty_, value);
}
void LocationProcessModeProcessor::setIsImmobile(bool value) {
  assignFlag(isImmobile_, value);
}
void LocationProcessModeProcessor::setIsRangingForBeacon(bool value) {
  assignFlag(isRangingForBeacon_, value);
}
void LocationProcessModeProcessor::setIsCheckOutPending(bool value) {
  assignFlag(isCheckOutPending_, value);
}

void LocationProcessModeProcessor::setClosestFocusedFence(const ClosestFence& value) {
  closestFocusedFence_ = value;
  update();
}

void LocationProcessModeProcessor::update() {
  // Flags set under the placeholder distance are still stored and count once a real fence arrives;
  // until then the last fired mode stays in place.
  if (closestFocusedFence_.distance == std::numeric_limits<double>::max()) return;
  locationProcessMode_.fire(refreshLocationProcessMode());
}

LocationProcessMode LocationProcessModeProcessor::refreshLocationProcessMode() const {
  using Mode = LocationProcessMode;
  const auto context = ZantheSDKContext::shared();
  // The named snapshot outlives the reference below, and taking every threshold from it keeps one
  // decision on one configuration.
  const auto snapshot = context->configurationSnapshot();
  const Configuration& configuration = *snapshot;
  if (!configuration.periodicPollingEnabled) return Mode::continuousUpdate;
  if (context->triggerEngine() == TriggerEngine::native) return Mode::continuousUpdate;
  // Must precede the gates below, which all answer continuousUpdate: an empty rule set polls
  // rarely even while disabled or ranging.
  if (isRuleSetEmpty_) return Mode::lowFrequentUpdate;
  if (suppression_.isActivated) return Mode::continuousUpdate;
  if (!isEnabled_) return Mode::continuousUpdate;
  if (isRangingForBeacon_) return Mode::continuousUpdate;
  if (!isRuleSetDownloaded_) return Mode::continuousUpdate;
  if (isCheckOutPending_) return Mode::continuousUpdate;

  const double distance = closestFocusedFence_.distance;
  const double basic = configuration.periodicPollingLocationBasicTriggerThreshold;
  const double further = configuration.periodicPollingLocationFurtherTriggerThreshold;
  const double farthest = configuration.periodicPollingLocationFarthestTriggerThreshold;
  const double tracking = configuration.fenceTrackerGpsAccuracyTrackingThreshold;
  // With a basic threshold of 1000 and a tracking threshold of 200, an immobile device at 500 gets
  // highFrequentUpdate, while one at 200, or a moving one at 500, gets continuousUpdate.
  if (0 <= distance && distance < basic) {
    return (!isImmobile_ || distance <= tracking) ? Mode::continuousUpdate
                                                  : Mode::highFrequentUpdate;
  }
  if (basic <= distance && distance < further) return Mode::highFrequentUpdate;
  if (further <= distance && distance < farthest) return Mode::mediumFrequentUpdate;
  if (farthest <= distance && distance <= std::numeric_limits<double>::max()) {
    return Mode::lowFrequentUpdate;
  }
  // Reached by negative, infinite and NaN distances, for which no band holds.
  return Mode::continuousUpdate;
}

}  // namespace zanthe
