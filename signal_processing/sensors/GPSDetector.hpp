// GPSDetector: tells whether satellite-grade fixes arrive while the graph asks for them. While
// the requested accuracy is at most 30 m, every fix of at most 30 m restarts a wait; a poorer fix
// that arrives more than 30 s into the wait fires true on `isGPSRequestedButNotDetected`.
//
//   GPSDetector detector([&] { return clock.now(); });
//   detector.setIsEnabled(true);  detector.setRequestedAccuracy(10); detector.locationUpdated(fix);
//
// It has no timer: a missing GPS fix is noticed with the next poor fix after the wait. Thresholds
// include equality on the GPS side (30 m is GPS; exactly 30 s is not yet too long). A new
// detector's requested accuracy is 0, a fine request with no wait running, so poor fixes fire
// nothing until a GPS fix arrives or the request changes. Owned by the graph's queue; no lock.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/logging/Logger.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/GraphNode.hpp"

namespace zanthe {

class GPSDetector final : public GraphNode {
 public:
  static constexpr const char* kName = "GPSDetector";
  static constexpr const char* kLogScope = "GPSDetector";
  static constexpr double kGpsAccuracyThreshold = 30.0;                // metres
  static constexpr double kWaitingForGPSTimeIntervalThreshold = 30.0;  // seconds

  using DateGenerator = std::function<Date()>;

  // By default the present time of the system clock.
  explicit GPSDetector(DateGenerator dateGenerator = nullptr);

  const std::string& name() const override { return name_; }

  bool isEnabled() const { return isEnabled_; }
  // Switching off ends any wait and fires false.
  void setIsEnabled(bool enabled);

  double requestedAccuracy() const { return requestedAccuracy_; }
  // A change to at most 30 m starts (or restarts) the wait; a change above ends it and fires
  // false. Assigning the current value does nothing.
  void setRequestedAccuracy(double accuracy);

  // One fix of the graph's location edge; nothing for an absent fix or while disabled.
  void locationUpdated(const std::optional<Location>& location);

  // Keeps its last value; false from construction.
  Signal<bool>& isGPSRequestedButNotDetected() { return isGPSRequestedButNotDetected_; }

 private:
  void resetGPSDetector();

  const std::string name_ = kName;
  double requestedAccuracy_ = 0;
  bool isEnabled_ = false;
  Signal<bool> isGPSRequestedButNotDetected_{/*retainLastValue=*/true};
  std::shared_ptr<Logger> logger_;
  std::optional<Date> dateLastGPSLocationReceivedOrRequested_;
  const DateGenerator dateGenerator_;
};

}  // namespace zanthe
