// LocationProcessModeProcessor: the signal-graph node that decides how often the location sensor
// delivers positions — continuously, or by polling at a frequency chosen from the distance to the
// closest focused fence — and publishes it on `locationProcessMode`.
//
//   LocationProcessModeProcessor processor;  // holds continuousUpdate
//   processor.setClosestFocusedFence(closest);  // publishes the mode for that distance
//
// Nothing is published while the closest fence's distance is the largest finite double (no real
// fence known yet). `suppression` and `isRuleSetDownloaded` are plain values: they count from the
// next decision another input causes. Thresholds and the trigger engine are read from
// ZantheSDKContext::shared() at each decision. Owned by the graph's serial executor.
#pragma once

#include <memory>
#include <string>

#include "core/logging/Logger.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/GraphNode.hpp"
#include "signal_processing/process_mode/LocationProcessMode.hpp"
#include "signal_processing/suppression/AccuracySuppression.hpp"
#include "zones/fences/ClosestFence.hpp"

namespace zanthe {

class LocationProcessModeProcessor final : public GraphNode {
 public:
  static constexpr const char* kName = "LocationProcessMode";
  static constexpr const char* kLogScope = "LocationProcessMode";

  // Fires continuousUpdate.
  LocationProcessModeProcessor();
  LocationProcessModeProcessor(const LocationProcessModeProcessor&) = delete;
  LocationProcessModeProcessor& operator=(const LocationProcessModeProcessor&) = delete;

  const std::string& name() const override { return name_; }

  // Re-decide when the value changes.
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool value);
  bool isRuleSetEmpty() const { return isRuleSetEmpty_; }
  void setIsRuleSetEmpty(bool value);
  bool isImmobile() const { return isImmobile_; }
  void setIsImmobile(bool value);
  bool isRangingForBeacon() const { return isRangingForBeacon_; }
  void setIsRangingForBeacon(bool value);
  bool isCheckOutPending() const { return isCheckOutPending_; }
  void setIsCheckOutPending(bool value);
  // Re-decides after every assignment.
  const ClosestFence& closestFocusedFence() const { return closestFocusedFence_; }
  void setClosestFocusedFence(const ClosestFence& value);
  // Stored only.
  bool isRuleSetDownloaded() const { return isRuleSetDownloaded_; }
  void setIsRuleSetDownloaded(bool value) { isRuleSetDownloaded_ = value; }
  const AccuracySuppression& suppression() const { return suppression_; }
  void setSuppression(const AccuracySuppression& value) { suppression_ = value; }

  // Keeps its last value.
  Signal<LocationProcessMode>& locationProcessMode() { return locationProcessMode_; }

  // The decision from the inputs and the context as they are now. Rules are tried in order and
  // the first that applies wins, so thresholds out of order simply narrow or empty their bands.
  LocationProcessMode refreshLocationProcessMode() const;

 private:
  void update();
  void assignFlag(bool& field, bool value);

  const std::string name_ = kName;
  bool isEnabled_ = false;
  ClosestFence closestFocusedFence_ = ClosestFence::none();
  bool isRuleSetEmpty_ = false;
  bool isImmobile_ = false;
  bool isRangingForBeacon_ = false;
  bool isCheckOutPending_ = false;
  bool isRuleSetDownloaded_ = false;
  AccuracySuppression suppression_ = AccuracySuppression::inactive();
  Signal<LocationProcessMode> locationProcessMode_{/*retainLastValue=*/true};
  const std::shared_ptr<Logger> logger_;
};

}  // namespace zanthe
