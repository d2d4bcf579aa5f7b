// LocationSensor: the entry of platform locations into the signal graph, and the graph's hand on
// the older variable-accuracy location sensor.
//
//   auto sensor = LocationSensor::create(olderSensor, GraphTiming{.queue = graphQueue});
//   sensor->setIsEnabled(true);  auto accepted = sensor->onLocationUpdates(batch);
//
// Each batch: drops repeated low-accuracy fixes (same coordinates as the previous accepted fix,
// both accuracies at least 100 m), fires every accepted fix on `location` and returns them.
// While enabled it holds a requirement on the older sensor (taken at 3000 m, then retargeted to
// `desiredAccuracy`). Batches also drive the timers:
// - periodic polling (not native, not continuous mode, "always" authorization): the platform
//   sensor runs for the mode's alive period, is stopped for its pause period, then restarted,
//   with a background task held across the cycle;
// - the native-mode stop, 30 s after the first batches in the native engine, once per launch;
// - the background stop, 5 s into the background when the configuration's engine is "QL" and it
//   disables background location for "QL".
// The two stops have timers of their own; each is cancelled only by a batch for which its own
// condition fails. A disabled sensor passes batches through untouched and cancels no timer.
//
// Thresholds and engine modes are read from ZantheSDKContext::shared() at each batch. Owned by
// the graph's serial executor (`timing.queue`): call every member there; timer ticks and the
// background task's expiry hop onto it. Every pending timer block and the expiry hold the sensor
// until they have run, so releasing it mid-cycle still restarts the platform sensor. Accuracy
// changes go to the older sensor through the sensors queue (QLBeginSensorsQueueExecute); one
// still queued when the requirement is released is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/background/BackgroundTaskManager.hpp"
#include "core/logging/Logger.hpp"
#include "core/scheduling/Scheduled.hpp"
#include "interfaces/QLPVariableAccuracySensor.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"
#include "platform/LocationAuthorization.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/Sensor.hpp"
#include "signal_processing/graph/GraphTiming.hpp"
#include "signal_processing/graph/NodeTimer.hpp"
#include "signal_processing/process_mode/LocationProcessMode.hpp"

namespace zanthe {

// What a LocationSensor asks of its surroundings; unset members take the process-wide ones.
struct LocationSensorServices {
  BackgroundTaskManager* backgroundTasks = nullptr;  // REQUIRES: outlives the sensor
  std::function<AuthorizationStatus()> authorizationStatus;
};

class LocationSensor final : public Sensor, public std::enable_shared_from_this<LocationSensor> {
 public:
  using Services = LocationSensorServices;

  static constexpr const char* kName = "location";
  static constexpr const char* kLogScope = "LocationSensor";
  // Duplicate line: this, the previous fix's latitude, longitude and accuracy joined by ", ",
  // then kDuplicateLineMiddle and the new fix's three values likewise.
  static constexpr const char* kDuplicateLineStart = "Cached Last Location: ";
  static constexpr const char* kDuplicateLineMiddle = " \n Duplicate low accuracy location: ";
  // Oversleep line: this, the seconds, kOversleepLineEnd.
  static constexpr const char* kOversleepLineStart = "App Slept For, ";
  static constexpr const char* kOversleepLineEnd = " seconds";
  static constexpr double kOversleepLogThreshold = 5.0;  // seconds

  static constexpr double kMinimumFilterAccuracy = kLocationAccuracyHundredMeters;
  static constexpr double kMinimumAccuracy = kLocationAccuracyThreeKilometers;
  static constexpr double kAliveInNativeModeTimeInterval = 30;
  static constexpr double kAliveInQLModeTimeInterval = 5;

  struct PollingPeriods {
    double pause;  // seconds the platform sensor is stopped
    double alive;  // seconds it runs before that
    bool operator==(const PollingPeriods&) const = default;
  };
  // The periods of a mode; continuousUpdate does not poll and carries the high-frequency pair.
  static PollingPeriods pollingPeriods(LocationProcessMode mode);

  // `variableLocationSensor` may be null: every message to it is then skipped. Fires true on
  // `isLocationServiceActive` and false on `isLocationStoppedInBackground`.
  static std::shared_ptr<LocationSensor> create(
      std::shared_ptr<QLPVariableAccuracySensor> variableLocationSensor, GraphTiming timing = {},
      Services services = {});
  ~LocationSensor() override;
  LocationSensor(const LocationSensor&) = delete;
  LocationSensor& operator=(const LocationSensor&) = delete;

  const std::string& name() const override { return name_; }

  bool isEnabled() const override { return isEnabled_; }
  // On: takes the requirement at kMinimumAccuracy. Off: releases it.
  void setIsEnabled(bool enabled) override;

  double desiredAccuracy() const { return desiredAccuracy_; }
  // A change while a requirement is held is passed on through the sensors queue.
  void setDesiredAccuracy(double accuracy);

  LocationProcessMode processMode() const { return processMode_; }
  // A change takes the mode's periods for the next cycle and re-evaluates polling.
  void setProcessMode(LocationProcessMode mode);

  // Handles one platform batch; the accepted fixes in batch order.
  std::vector<Location> onLocationUpdates(const std::vector<Location>& locations);

  // Outputs; each keeps its last value.
  Signal<Location>& location() { return location_; }
  Signal<bool>& isLocationServiceActive() { return isLocationServiceActive_; }
  Signal<bool>& isLocationStoppedInBackground() { return isLocationStoppedInBackground_; }

  // Polling state, for those who watch the sensor.
  double pauseTimeInterval() const { return periods_.pause; }
  double aliveTimeInterval() const { return periods_.alive; }
  bool isPollingCycleRunning() const { return resumeTimer_.armed(); }
  bool isNativeStopArmed() const { return nativeStopTimer_.armed(); }
  bool isBackgroundStopArmed() const { return backgroundStopTimer_.armed(); }
  bool isLocationStoppedAfterLaunched() const { return isLocationStoppedAfterLaunched_; }

  // Use create(); public only for std::make_shared.
  LocationSensor(std::shared_ptr<QLPVariableAccuracySensor> variableLocationSensor,
                 GraphTiming timing, Services services);

 private:
  // Arms a one-shot timer in `slot` (a member of this sensor) that runs `block`.
  void arm(NodeTimer& slot, double delay, void (LocationSensor::*block)());
  bool handleLocation(const Location& location);
  void scheduleTimerForPeriodicUpdate();
  void resetPeriodicPollingState();
  void scheduleToStopLocationSensor();
  void scheduleToStopLocationSensorInQLMode();
  void pauseBlock();
  void resumeBlock();
  void expirationBlock();
  void nativeStopBlock();
  void backgroundStopBlock();
  AuthorizationStatus authorizationStatus() const;
  BackgroundTaskManager& backgroundTasks() const;

  const std::string name_ = kName;
  bool isEnabled_ = false;
  double desiredAccuracy_ = kMinimumAccuracy;
  LocationProcessMode processMode_ = LocationProcessMode::continuousUpdate;
  Signal<Location> location_{/*retainLastValue=*/true};
  Signal<bool> isLocationServiceActive_{/*retainLastValue=*/true};
  Signal<bool> isLocationStoppedInBackground_{/*retainLastValue=*/true};
  NodeTimer resumeTimer_;
  NodeTimer pauseTimer_;
  NodeTimer nativeStopTimer_;
  NodeTimer backgroundStopTimer_;
  std::optional<Date> resumeDate_;
  std::optional<Date> pauseDate_;
  bool isLocationStoppedAfterLaunched_ = false;
  PollingPeriods periods_ = pollingPeriods(LocationProcessMode::continuousUpdate);
  std::shared_ptr<QLRequirementToken> locationSensorRequirementToken_;
  // Set when the requirement is released; read by accuracy changes on the sensors queue.
  std::shared_ptr<std::atomic<bool>> requirementReleased_;
  const std::shared_ptr<QLPVariableAccuracySensor> variableLocationSensor_;
  std::shared_ptr<Logger> logger_;
  const GraphTiming timing_;
  const Services services_;
};

}  // namespace zanthe
