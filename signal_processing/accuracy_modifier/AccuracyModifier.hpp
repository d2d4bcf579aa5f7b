// AccuracyModifier: the signal-graph node that decides which horizontal accuracy (metres) the
// location sensor is asked for, and whether the motion sensor must run. The graph assigns its
// inputs; every assignment re-runs both decisions and fires them, accuracy first.
//
//   AccuracyModifier modifier;
//   modifier.setClosestFocusedFence(closest);  // fires requestedAccuracy, then
//   requiresMotionSensor
//
// A smaller number is a finer accuracy. Thresholds, the trigger engine and the application state
// are read from ZantheSDKContext::shared() at each decision. Not thread-safe: owned by the graph's
// serial executor, like every node.
#pragma once

#include <memory>
#include <string>

#include "core/logging/Logger.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/GraphNode.hpp"
#include "signal_processing/suppression/AccuracySuppression.hpp"
#include "zones/fences/ClosestFence.hpp"

namespace zanthe {

class AccuracyModifier final : public GraphNode {
 public:
  static constexpr const char* kName = "accuracyModifier";
  static constexpr const char* kLogScope = "AccuracyModifier";
  static constexpr const char* kFartherThanTrackingLine =
      "Distance to Closest Fence greater than Tracking on GPS Threshold";
  static constexpr const char* kWithinTrackingLine =
      "Distance to Closest Fence less than or equal to Tracking on GPS Threshold";
  static constexpr const char* kDefaultingLine = "Defaulting to accuracy ";

  static constexpr double kMinAccuracy = kLocationAccuracyThreeKilometers;  // coarsest asked
  static constexpr double kMaxNonGPSAccuracy =
      kLocationAccuracyHundredMeters;  // finest without GPS
  // Requested accuracies at or below this need the motion sensor.
  static constexpr double kMotionSensorAccuracyThreshold = kLocationAccuracyKilometer;

  // Fires kMinAccuracy on requestedAccuracy, so it always holds a value; requiresMotionSensor
  // stays silent until the first input.
  AccuracyModifier();
  AccuracyModifier(const AccuracyModifier&) = delete;
  AccuracyModifier& operator=(const AccuracyModifier&) = delete;

  const std::string& name() const override { return name_; }

  // Inputs; each assignment re-decides, also when the value did not change.
  const ClosestFence& closestFocusedFence() const { return closestFocusedFence_; }
  void setClosestFocusedFence(const ClosestFence& value);
  bool isCheckoutPending() const { return isCheckoutPending_; }
  void setIsCheckoutPending(bool value);
  bool isImmobile() const { return isImmobile_; }
  void setIsImmobile(bool value);
  bool isStarved() const { return isStarved_; }
  void setIsStarved(bool value);
  const AccuracySuppression& suppression() const { return suppression_; }
  void setSuppression(const AccuracySuppression& value);
  bool isRuleSetEmpty() const { return isRuleSetEmpty_; }
  void setIsRuleSetEmpty(bool value);

  // Outputs: the accuracy to request (keeps its last value), and whether the motion sensor must
  // run (keeps none).
  Signal<double>& requestedAccuracy() { return requestedAccuracy_; }
  Signal<bool>& requiresMotionSensor() { return requiresMotionSensor_; }

  // Finest accuracy, asked near a high-accuracy fence and under the native engine.
  double maxAccuracy() const { return maxAccuracy_; }

  // The two decisions, from the inputs and the context as they are now.
  double refreshAccuracy() const;
  bool determineMotionSensorRequirement() const;

 private:
  void update();

  const std::string name_ = kName;
  ClosestFence closestFocusedFence_ = ClosestFence::none();
  bool isCheckoutPending_ = false;
  bool isImmobile_ = false;
  bool isStarved_ = false;
  AccuracySuppression suppression_ = AccuracySuppression::inactive();
  bool isRuleSetEmpty_ = false;
  Signal<double> requestedAccuracy_{/*retainLastValue=*/true};
  Signal<bool> requiresMotionSensor_;
  const std::shared_ptr<Logger> logger_;
  double maxAccuracy_ = 5.0;
};

}  // namespace zanthe
