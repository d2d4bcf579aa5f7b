/*
 * Decides from the age of the last location fix whether the graph is starved of locations. The
 * setters feed update(), which starts or stops a repeating timer, and that timer drives
 * checkForStarvation(), where starvation begins and ends. Fixes arrive separately through
 * locationUpdated(), which only stores them and adjusts the allowed age, so a good fix ends
 * starvation at the next check and not on arrival. State is kept without locks, so calls belong on
 * the graph's queue.
 */
#include "signal_processing/starvation/StarvationDetector.hpp"

#include <algorithm>
#include <utility>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/NumberText.hpp"

namespace zanthe {

// The detector must be owned by a shared_ptr, because arming the timer uses weak_from_this().
std::shared_ptr<StarvationDetector> StarvationDetector::create(GraphTiming timing) {
  return std::make_shared<StarvationDetector>(std::move(timing));
}

StarvationDetector::StarvationDetector(GraphTiming timing)
    : timing_(std::move(timing)),
      timeAllowedInStarvation_(ZantheSDKContext::shared()
                                   ->configurationSnapshot()
                                   ->starvationDetectorMinAllowedStarvationTimeInterval),
      logger_(LogFactory::create(kLogScope)) {
  // Gives the signal a retained value, so that a reader finds false before the first check.
  starvation_.fire(false);
}

// Does not recompute the allowed age: a new distance counts from the next fix that arrives while
// not starved.
void StarvationDetector::setClosestFocusedFence(const ClosestFence& value) {
  if (closestFocusedFence_ == value) return;
  closestFocusedFence_ = value;
  update();
}

void StarvationDetector::setIsRuleSetEmpty(bool value) {
  if (isRuleSetEmpty_ == value) return;
  isRuleSetEmpty_ = value;
  update();
}

void StarvationDetector::setIsEnabled(bool value) {
  if (isEnabled_ == value) return;
  isEnabled_ = value;
  update();
}

void StarvationDetector::setProcessMode(LocationProcessMode value) {
  if (processMode_ == value) return;
  processMode_ = value;
  update();
}

bool StarvationDetector::isStarved() const {
  return starvation_.lastValue().value_or(false);
}

// While starved the limit stays as it was when starvation began, but the fix is still stored,
// since the check needs it to end the starvation.
void StarvationDetector::locationUpdated(const std::optional<Location>& location) {
  if (!location) return;
  lastLocation_ = location;
  if (!isStarved()) timeAllowedInStarvation_ = refreshStarvationTimeInterval();
}

// The farther the fence, the longer the silence allowed, but never less than the minimum. With a
// minimum of 60 s and 0.5 s per metre, a fence 400 m away allows 200 s and one 50 m away 60 s, not
// 25.
double StarvationDetector::refreshStarvationTimeInterval() const {
  const auto snapshot = ZantheSDKContext::shared()->configurationSnapshot();
  const Configuration& configuration = *snapshot;
  const double minimum = configuration.starvationDetectorMinAllowedStarvationTimeInterval;
  if (!lastLocation_) return minimum;
  return std::max(
      minimum, configuration.starvationDetectorSecsAllowedPerMetre * closestFocusedFence_.distance);
}

// The engine and the configuration are read here but not watched, so a change to them takes effect
// only when one of the setters next sees a new value.
void StarvationDetector::update() {
  const auto context = ZantheSDKContext::shared();
  const bool runs = context->triggerEngine() != TriggerEngine::native &&
                    context->configurationSnapshot()->starvationDetectorEnabled &&
                    !isRuleSetEmpty_ && isEnabled_ &&
                    processMode_ == LocationProcessMode::continuousUpdate;
  if (runs) {
    startStarvationTimer();
  } else {
    stopStarvationTimer();
  }
}

void StarvationDetector::startStarvationTimer() {
  // Keeps the running interval: arming again on every input change would keep putting off the next
  // check.
  if (starvationTimer_.armed()) return;
  starvationTimer_.arm(weak_from_this(), timing_, kCheckForStarvationInterval, /*repeats=*/true,
                       &StarvationDetector::checkForStarvation);
  logger_->info(kStartedLine);
}

void StarvationDetector::stopStarvationTimer() {
  // Makes the false and the log line belong to a real stop, not to every update that finds the
  // conditions unmet.
  if (!starvationTimer_.armed()) return;
  starvationTimer_.clear();
  starvation_.fire(false);
  logger_->info(kStoppedLine);
}

void StarvationDetector::checkForStarvation() {
  if (!lastLocation_) return;
  if (starvationStartTime_) {
    const double elapsed = timing_.dateGenerator().timeIntervalSince(*starvationStartTime_);
    // Strictly more than 20 s: with checks exactly 5 s apart, the one at 20 s does not give up yet
    // and the one at 25 s does.
    if (kTimeAllowedForRequestingHighAccuracyLocation < elapsed) {
      starvation_.fire(false);
      logger_->info(std::string(kGiveUpLineStart) +
                    internal::numberText(kTimeAllowedForRequestingHighAccuracyLocation) +
                    kGiveUpLineEnd);
      starvationStartTime_.reset();
      // Leaves before the age test, which would otherwise find the same old fix and declare
      // starvation again within this check. The next check may do so.
      return;
    }
  }
  // Measured from the fix's own timestamp, so an old fix delivered just now still counts as old.
  const double age = timing_.platformClock->now().timeIntervalSince(lastLocation_->timestamp);
  if (timeAllowedInStarvation_ < age) {
    // Fires and notes the start only on entering starvation; setting the time at each check would
    // keep the 20 s limit from ever being reached.
    if (!isStarved()) {
      starvation_.fire(true);
      starvationStartTime_ = timing_.dateGenerator();
    }
  } else if (lastLocation_->horizontalAccuracy <= kStarvationAccuracyThreshold) {
    // Reached with a recent fix of 65 m or better. A recent fix of 80 m takes neither branch, so a
    // starved detector stays starved until a better one or the time limit. When not starved, this
    // fires false again at each check.
    starvation_.fire(false);
    starvationStartTime_.reset();
  }
}

}  // namespace zanthe
