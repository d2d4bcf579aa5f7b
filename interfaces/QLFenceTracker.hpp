// QLFenceTracker: the older engine's fence tracker as the newer layer drives it. It follows the
// device against the rule set's fences and makes the live check-in decisions; the signal graph
// sets the accuracy a fix must reach to trigger, and watches the focused fence.
//
//   tracker->setFenceTriggerAccuracy(30.0);
//   auto token = tracker->focusedFence().addObserver(false, [](const auto&, const auto&) { ... });
//
// `focusedFence` is assigned by the tracker on its own queue (observers run there), after it has
// updated `focalDistance` and `locationAccuracy` for the same evaluation.
#pragma once

#include <memory>

#include "interfaces/QLFence.hpp"
#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLFenceTracker {
 public:
  static constexpr const char* kFocusedFenceKeyPath = "focusedFence";

  virtual ~QLFenceTracker() = default;

  // The fence nearest to the device; null when there is none.
  virtual QLObservableProperty<std::shared_ptr<const QLFence>>& focusedFence() = 0;
  // Metres from the device to the focused fence; NaN when there is no distance.
  virtual double focalDistance() const = 0;
  // Horizontal accuracy of the last location, metres.
  virtual double locationAccuracy() const = 0;
  // The horizontal accuracy (metres) a fix must reach for the tracker to trigger on it.
  virtual void setFenceTriggerAccuracy(double accuracy) = 0;
};

}  // namespace zanthe
