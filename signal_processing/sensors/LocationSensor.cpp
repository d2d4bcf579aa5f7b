#include "signal_processing/sensors/LocationSensor.hpp"

#include <atomic>
#include <utility>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "platform/NumberText.hpp"
#include "signal_processing/internal/OnGraphQueue.hpp"

namespace zanthe {
namespace {

std::string describeFix(const Location& fix) {
  return internal::numberText(fix.coordinate.latitude) + ", " +
         internal::numberText(fix.coordinate.longitude) + ", " +
         internal::numberText(fix.horizontalAccuracy);
}

}  // namespace

LocationSensor::PollingPeriods LocationSensor::pollingPeriods(LocationProcessMode mode) {
  switch (mode) {
    case LocationProcessMode::lowFrequentUpdate:
      return {50, 5};
    case LocationProcessMode::mediumFrequentUpdate:
      return {40, 10};
    case LocationProcessMode::highFrequentUpdate:
    case LocationProcessMode::continuousUpdate:
      return {30, 15};
  }
  return {30, 15};
}

std::shared_ptr<LocationSensor> LocationSensor::create(
    std::shared_ptr<QLPVariableAccuracySensor> variableLocationSensor, GraphTiming timing,
    Services services) {
  return std::make_shared<LocationSensor>(std::move(variableLocationSensor), std::move(timing),
                                          std::move(services));
}

LocationSensor::LocationSensor(std::shared_ptr<QLPVariableAccuracySensor> variableLocationSensor,
                               GraphTiming timing, Services services)
    : variableLocationSensor_(std::move(variableLocationSensor)),
      logger_(LogFactory::create(kLogScope)),
      timing_(std::move(timing)),
      services_(std::move(services)) {
  isLocationServiceActive_.fire(true);
  isLocationStoppedInBackground_.fire(false);
}

LocationSensor::~LocationSensor() {
  resumeTimer_.clear();
  pauseTimer_.clear();
  nativeStopTimer_.clear();
  backgroundStopTimer_.clear();
}

AuthorizationStatus LocationSensor::authorizationStatus() const {
  if (services_.authorizationStatus) return services_.authorizationStatus();
  return LocationAuthorization::shared()->authorizationStatus();
}

BackgroundTaskManager& LocationSensor::backgroundTasks() const {
  return services_.backgroundTasks ? *services_.backgroundTasks
                                   : BackgroundTaskManager::sharedInstance();
}

void LocationSensor::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (!variableLocationSensor_) return;
  if (enabled) {
    locationSensorRequirementToken_ =
        variableLocationSensor_->requireWithAccuracy(kMinimumAccuracy);
    requirementReleased_ = std::make_shared<std::atomic<bool>>(false);
  } else {
    // Accuracy changes still waiting on the sensors queue see this and are dropped.
    if (requirementReleased_) requirementReleased_->store(true);
    variableLocationSensor_->releaseRequirement(locationSensorRequirementToken_);
    locationSensorRequirementToken_.reset();
  }
}

void LocationSensor::setDesiredAccuracy(double accuracy) {
  const double old = std::exchange(desiredAccuracy_, accuracy);
  if (!variableLocationSensor_ || !locationSensorRequirementToken_) return;
  if (accuracy == old) return;
  // Sent as the sensors queue gets to it, with what is current then; when that queue is not the
  // graph's, the fields cannot be read there and the values of this change are sent instead.
  QLBeginSensorsQueueExecute([weak = weak_from_this(), sensor = variableLocationSensor_,
                              token = locationSensorRequirementToken_, accuracy,
                              queue = timing_.queue, released = requirementReleased_] {
    if (released && released->load()) return;
    auto self = weak.lock();
    if (self && (!queue || queue->isCurrent())) {
      sensor->updateRequirement(self->locationSensorRequirementToken_, self->desiredAccuracy_);
    } else {
      sensor->updateRequirement(token, accuracy);
    }
  });
}

void LocationSensor::setProcessMode(LocationProcessMode mode) {
  if (mode == processMode_) return;
  processMode_ = mode;
  periods_ = pollingPeriods(mode);
  scheduleTimerForPeriodicUpdate();
}

std::vector<Location> LocationSensor::onLocationUpdates(const std::vector<Location>& locations) {
  if (!isEnabled_) return locations;

  const auto context = ZantheSDKContext::shared();
  const bool nativeEngine = context->triggerEngine() == TriggerEngine::native;

  if (!nativeEngine && processMode_ != LocationProcessMode::continuousUpdate &&
      authorizationStatus() == AuthorizationStatus::authorizedAlways) {
    scheduleTimerForPeriodicUpdate();
  } else {
    backgroundTasks().endBackgroundTasks();
  }

  if (nativeEngine && !isLocationStoppedAfterLaunched_) {
    scheduleToStopLocationSensor();
  } else {
    nativeStopTimer_.clear();
  }

  const auto snapshot = context->configurationSnapshot();

  const Configuration& configuration = *snapshot;
  if (configuration.triggerEngine == ZantheSDKConstants::triggerEngineQL() &&
      isLocationStoppedInBackground_.lastValue() == false &&
      configuration.disableBackgroundLocation ==
          ZantheSDKConstants::disableBackgroundLocationQL() &&
      context->applicationState() == SDKApplicationState::background) {
    scheduleToStopLocationSensorInQLMode();
  } else {
    backgroundStopTimer_.clear();
    isLocationStoppedInBackground_.fire(false);
  }

  std::vector<Location> accepted;
  for (const auto& fix : locations) {
    if (handleLocation(fix)) accepted.push_back(fix);
  }
  return accepted;
}

bool LocationSensor::handleLocation(const Location& fix) {
  const auto previous = location_.lastValue();
  if (previous && fix.coordinate.latitude == previous->coordinate.latitude &&
      fix.coordinate.longitude == previous->coordinate.longitude &&
      fix.horizontalAccuracy >= kMinimumFilterAccuracy &&
      previous->horizontalAccuracy >= kMinimumFilterAccuracy) {
    logger_->info(kDuplicateLineStart + describeFix(*previous) + kDuplicateLineMiddle +
                  describeFix(fix));
    return false;
  }
  location_.fire(fix);
  return true;
}

void LocationSensor::arm(NodeTimer& slot, double delay, void (LocationSensor::*block)()) {
  // Held strongly: a sensor released or rebuilt during a pause must still restart the platform
  // sensor, or the device would go unmonitored.
  slot.armHolding(shared_from_this(), timing_, delay, block);
}

void LocationSensor::scheduleTimerForPeriodicUpdate() {
  if (processMode_ == LocationProcessMode::continuousUpdate) {
    resetPeriodicPollingState();
    return;
  }
  if (resumeTimer_.armed()) return;
  // The expiry keeps the sensor alive too: it is what restarts the platform sensor when the
  // cycle is abandoned. The manager lets go of it when the task ends.
  backgroundTasks().startNewBackgroundTask([self = shared_from_this(), queue = timing_.queue] {
    internal::onGraphQueue(queue, [self] { self->expirationBlock(); });
  });
  arm(resumeTimer_, periods_.alive + periods_.pause, &LocationSensor::resumeBlock);
  pauseTimer_.clear();
  arm(pauseTimer_, periods_.alive, &LocationSensor::pauseBlock);
}

void LocationSensor::pauseBlock() {
  // The one-shot has fired; its handle stays until the cycle ends, as the cycle's state says.
  pauseDate_ = timing_.dateGenerator();
  if (variableLocationSensor_) variableLocationSensor_->stopLocationSensor();
  isLocationServiceActive_.fire(false);
}

void LocationSensor::resumeBlock() {
  resumeTimer_.clear();
  resumeDate_ = timing_.dateGenerator();
  if (variableLocationSensor_) variableLocationSensor_->startLocationSensor();
  isLocationServiceActive_.fire(true);
  if (!pauseDate_) return;
  const double oversleep = resumeDate_->timeIntervalSince(*pauseDate_) - periods_.pause;
  if (oversleep > kOversleepLogThreshold) {
    logger_->debug(kOversleepLineStart + internal::numberText(oversleep) + kOversleepLineEnd);
  }
}

void LocationSensor::expirationBlock() {
  if (variableLocationSensor_) variableLocationSensor_->startLocationSensorOnMainThread();
  isLocationServiceActive_.fire(true);
  resumeTimer_.clear();
  pauseTimer_.clear();
}

void LocationSensor::resetPeriodicPollingState() {
  resumeTimer_.clear();
  pauseTimer_.clear();
  if (variableLocationSensor_) variableLocationSensor_->startLocationSensor();
  isLocationServiceActive_.fire(true);
}

void LocationSensor::scheduleToStopLocationSensor() {
  if (nativeStopTimer_.armed()) return;
  arm(nativeStopTimer_, kAliveInNativeModeTimeInterval, &LocationSensor::nativeStopBlock);
}

void LocationSensor::nativeStopBlock() {
  nativeStopTimer_.clear();
  if (variableLocationSensor_) variableLocationSensor_->stopLocationSensor();
  isLocationServiceActive_.fire(false);
  isLocationStoppedAfterLaunched_ = true;
}

void LocationSensor::scheduleToStopLocationSensorInQLMode() {
  if (backgroundStopTimer_.armed()) return;
  arm(backgroundStopTimer_, kAliveInQLModeTimeInterval, &LocationSensor::backgroundStopBlock);
}

void LocationSensor::backgroundStopBlock() {
  backgroundStopTimer_.clear();
  isLocationStoppedInBackground_.fire(true);
  if (variableLocationSensor_) variableLocationSensor_->stopLocationSensor();
}

}  // namespace zanthe
