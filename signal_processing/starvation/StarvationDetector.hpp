// StarvationDetector: the signal-graph node that notices when the location sensor has gone silent
// for longer than the distance to the closest fence allows, and publishes `starvation` (true while
// starved). A repeating 5 s check decides; starvation ends at the first check that finds a fresh
// fix of 65 m or better, or at the first check more than 20 s after it began.
//
//   auto detector = StarvationDetector::create(GraphTiming{.queue = graphQueue});
//   detector->setIsEnabled(true);  // with the other run conditions, starts the check timer
//
// Runs only when the trigger engine is not native, the configuration's starvation detector is
// enabled, the rule set is not empty, the node is enabled and the mode is continuousUpdate.
// Owned by the graph's serial executor (`timing.queue`); the check timer's ticks hop onto it.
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
#include "zones/fences/ClosestFence.hpp"

namespace zanthe {

class StarvationDetector final : public GraphNode,
                                 public std::enable_shared_from_this<StarvationDetector> {
 public:
  static constexpr const char* kName = "starvationDetector";
  static constexpr const char* kLogScope = "StarvationDetector";
  static constexpr const char* kStartedLine = "Starvation Detector Started";
  static constexpr const char* kStoppedLine = "Starvation Detector Stopped";
  static constexpr const char* kGiveUpLineStart =
      "Starvation sets to false after not getting High Accuracy Locations within ";
  static constexpr const char* kGiveUpLineEnd = " seconds";

  static constexpr double kTimeAllowedForRequestingHighAccuracyLocation = 20.0;  // seconds
  static constexpr double kStarvationAccuracyThreshold = 65.0;                   // metres
  static constexpr double kCheckForStarvationInterval = 5.0;                     // seconds

  // Fires false on `starvation`; reads the allowed silence from the running configuration.
  static std::shared_ptr<StarvationDetector> create(GraphTiming timing = {});
  StarvationDetector(const StarvationDetector&) = delete;
  StarvationDetector& operator=(const StarvationDetector&) = delete;

  const std::string& name() const override { return name_; }

  // Keeps its last value.
  Signal<bool>& starvation() { return starvation_; }

  // Inputs; each re-checks the run conditions when its value changes.
  const ClosestFence& closestFocusedFence() const { return closestFocusedFence_; }
  void setClosestFocusedFence(const ClosestFence& value);
  bool isRuleSetEmpty() const { return isRuleSetEmpty_; }
  void setIsRuleSetEmpty(bool value);
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool value);
  LocationProcessMode processMode() const { return processMode_; }
  void setProcessMode(LocationProcessMode value);

  // Every sample of the graph's location edge; nothing for none.
  void locationUpdated(const std::optional<Location>& location);

  // One check; the timer runs it every kCheckForStarvationInterval seconds.
  void checkForStarvation();

  bool isRunning() const { return starvationTimer_.armed(); }
  std::optional<Date> starvationStartTime() const { return starvationStartTime_; }
  // How old the last fix may get before starvation begins, in seconds.
  double timeAllowedInStarvation() const { return timeAllowedInStarvation_; }

  // Use create(); public only for std::make_shared.
  explicit StarvationDetector(GraphTiming timing);

 private:
  double refreshStarvationTimeInterval() const;
  void update();
  void startStarvationTimer();
  void stopStarvationTimer();
  bool isStarved() const;

  const std::string name_ = kName;
  Signal<bool> starvation_{/*retainLastValue=*/true};
  ClosestFence closestFocusedFence_ = ClosestFence::none();
  bool isRuleSetEmpty_ = true;
  bool isEnabled_ = false;
  LocationProcessMode processMode_ = LocationProcessMode::continuousUpdate;
  std::optional<Date> starvationStartTime_;
  const GraphTiming timing_;
  std::optional<Location> lastLocation_;
  NodeTimer starvationTimer_;
  double timeAllowedInStarvation_;
  const std::shared_ptr<Logger> logger_;
};

}  // namespace zanthe
