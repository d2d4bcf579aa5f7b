// NearGeoFenceSuppressor: the signal-graph node that saves power while the device lingers near a
// fence. Once the device is within the GPS tracking threshold of the closest focused fence in
// continuous mode, a 1 s phase timer publishes an activated suppression: the fine accuracy for the
// grace period, then alternating coarse and fine phases. Publishes on `nearFenceSuppression`.
//
//   auto suppressor = NearGeoFenceSuppressor::create(GraphTiming{.queue = graphQueue});
//   suppressor->setIsEnabled(true);  suppressor->setClosestFocusedFence(closest);
//
// Off unless the configuration's accuracySuppressionEnabled is true; accuracies, phase lengths
// and the grace period are read from ZantheSDKContext::shared() at each use. Owned by the graph's
// serial executor (`timing.queue`); the phase timer's ticks hop onto it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/logging/Logger.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/GraphNode.hpp"
#include "signal_processing/graph/GraphTiming.hpp"
#include "signal_processing/graph/NodeTimer.hpp"
#include "signal_processing/process_mode/LocationProcessMode.hpp"
#include "signal_processing/suppression/AccuracySuppression.hpp"
#include "zones/fences/ClosestFence.hpp"

namespace zanthe {

class NearGeoFenceSuppressor final : public GraphNode,
                                     public std::enable_shared_from_this<NearGeoFenceSuppressor> {
 public:
  static constexpr const char* kName = "NearGeoFenceSuppressor";
  static constexpr const char* kLogScope = "NearGeoFenceSuppressor";
  static constexpr const char* kStartedLine = "Near Geo Fence Suppressor Started";
  static constexpr const char* kStoppedLine = "Near Geo Fence Suppressor Stopped";

  static constexpr double kCheckForSuppressionInterval = 1.0;  // seconds
  // Consecutive usable updates outside the threshold, with fine accuracy requested, that end it.
  static constexpr int kUnsuppressionDistanceToFenceUpdateCountLimit = 5;
  // Coarser fixes or requests than this take no suppression decision.
  static constexpr double kMinSuppressionAccuracy = kLocationAccuracyHundredMeters;

  // Fires (false, the configuration's accuracySuppressionMinAccuracy).
  static std::shared_ptr<NearGeoFenceSuppressor> create(GraphTiming timing = {});
  NearGeoFenceSuppressor(const NearGeoFenceSuppressor&) = delete;
  NearGeoFenceSuppressor& operator=(const NearGeoFenceSuppressor&) = delete;

  const std::string& name() const override { return name_; }

  // Keeps its last value.
  Signal<AccuracySuppression>& nearFenceSuppression() { return nearFenceSuppression_; }

  // A change of either stops the suppression.
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool value);
  LocationProcessMode processMode() const { return processMode_; }
  void setProcessMode(LocationProcessMode value);
  // Every assignment is evaluated.
  const ClosestFence& closestFocusedFence() const { return closestFocusedFence_; }
  void setClosestFocusedFence(const ClosestFence& value);
  // Stored only: the accuracy modifier's last output.
  double requestedAccuracy() const { return requestedAccuracy_; }
  void setRequestedAccuracy(double value) { requestedAccuracy_ = value; }

  // One tick of the phase timer.
  void updateSuppression();

  bool isTimerRunning() const { return suppressionTimer_.armed(); }
  std::optional<Date> suppressionStartTime() const { return suppressionStartTime_; }
  const std::string& suppressionFenceID() const { return suppressionFenceID_; }
  int unsuppressionDistanceToFenceUpdateCount() const { return unsuppressionCount_; }

  // Use create(); public only for std::make_shared.
  explicit NearGeoFenceSuppressor(GraphTiming timing);

 private:
  void closestFenceUpdated();
  void startSuppression();
  void startSuppressionTimer();
  void stopSuppression();
  void stopSuppressionTimer();
  bool isSuppressing() const;

  const std::string name_ = kName;
  bool isEnabled_ = false;
  ClosestFence closestFocusedFence_ = ClosestFence::none();
  double requestedAccuracy_ = kLocationAccuracyThreeKilometers;
  LocationProcessMode processMode_ = LocationProcessMode::continuousUpdate;
  Signal<AccuracySuppression> nearFenceSuppression_{/*retainLastValue=*/true};
  NodeTimer suppressionTimer_;
  std::optional<Date> suppressionStartTime_;
  const GraphTiming timing_;
  int unsuppressionCount_ = 0;
  std::string suppressionFenceID_;
  const std::shared_ptr<Logger> logger_;
};

}  // namespace zanthe
