// ProxyFenceTracker: joins the signal graph to the older engine's fence tracker and fence
// check-out manager, which make the live check-in and check-out decisions. From every fix it sets
// the older tracker's trigger accuracy — strict (GPS-grade) while GPS-grade accuracy is being
// waited for, relaxed (Wi-Fi-grade) otherwise — and, while enabled, it republishes the tracker's
// focused fence and the manager's pending check-out as `closestFocusedFence` and
// `isCheckOutPending`.
//
//   ProxyFenceTracker proxy(tracker, checkOutManager, graphQueue);
//   proxy.setIsEnabled(true);  proxy.locationUpdated(fix);
//
// Only changes of the trigger accuracy reach the older tracker. Thresholds are read from one
// snapshot of ZantheSDKContext::shared()'s configuration per fix or request. The strict window is
// a GpsGradeWindow, the one FenceTracker decides on too. Observation handlers run on the thread
// that changed the older object; they read it there and, when that thread is not the graph queue,
// post the firing to the queue, so subscribers always run on it. Fields are owned by the graph
// queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/logging/Logger.hpp"
#include "interfaces/QLFenceCheckOutManager.hpp"
#include "interfaces/QLFenceTracker.hpp"
#include "platform/Date.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/Sensor.hpp"
#include "signal_processing/fence_tracker/GpsGradeWindow.hpp"
#include "signal_processing/suppression/AccuracySuppression.hpp"
#include "zones/fences/ClosestFence.hpp"

namespace zanthe {

class ProxyFenceTracker final : public Sensor {
 public:
  static constexpr const char* kName = "ProxyFenceTracker";
  static constexpr const char* kLogScope = "ProxyFenceTracker";
  // Followed by the new accuracy in metres.
  static constexpr const char* kTriggerAccuracyChangedLine = "Trigger Accuracy Changed to ";
  // How long after GPS-grade accuracy was last asked for or received the strict accuracy holds.
  static constexpr double kWaitingTimeForGPSAccuracy = GpsGradeWindow::kDuration;

  using DateGenerator = GpsGradeWindow::DateGenerator;

  // Sends nothing to the older objects; the trigger accuracy starts at the configuration's
  // GPS-grade threshold without being sent. `now` defaults to the system clock.
  // REQUIRES: fenceTracker and fenceCheckOutManager are not null.
  ProxyFenceTracker(std::shared_ptr<QLFenceTracker> fenceTracker,
                    std::shared_ptr<QLFenceCheckOutManager> fenceCheckOutManager,
                    std::shared_ptr<Executor> graphQueue = nullptr, DateGenerator now = nullptr);
  // Ends both observations.
  ~ProxyFenceTracker() override;
  ProxyFenceTracker(const ProxyFenceTracker&) = delete;
  ProxyFenceTracker& operator=(const ProxyFenceTracker&) = delete;

  const std::string& name() const override { return name_; }
  // On: observe the focused fence, then the pending check-out; off: stop both. Fires nothing.
  bool isEnabled() const override { return isEnabled_; }
  void setIsEnabled(bool enabled) override;

  // Every fix, enabled or not; nothing for none.
  void locationUpdated(const std::optional<Location>& location);

  // A GPS-grade request starts the strict window; any other clears it.
  double requestedAccuracy() const { return requestedAccuracy_; }
  void setRequestedAccuracy(double accuracy);
  // Stored only.
  const AccuracySuppression& suppression() const { return suppression_; }
  void setSuppression(const AccuracySuppression& value) { suppression_ = value; }

  // Both keep their last value and fire on every notice of the older objects while enabled.
  Signal<ClosestFence>& closestFocusedFence() { return output_->closestFocusedFence; }
  Signal<bool>& isCheckOutPending() { return output_->isCheckOutPending; }

  double triggerAccuracy() const { return triggerAccuracy_; }

 private:
  struct Output {
    Signal<ClosestFence> closestFocusedFence{/*retainLastValue=*/true};
    Signal<bool> isCheckOutPending{/*retainLastValue=*/true};
    // Bumped when observing stops; a firing posted under an earlier observation is dropped.
    std::uint64_t fenceObservation = 0;
    std::uint64_t checkOutObservation = 0;
  };

  void setTriggerAccuracy(double accuracy);
  void startObservingFenceProximity();
  void stopObservingFenceProximity();
  void startObservingFenceCheckOutManager();
  void stopObservingFenceCheckOutManager();
  static ClosestFence readFocusedFence(QLFenceTracker& tracker);

  const std::string name_ = kName;
  const std::shared_ptr<Logger> logger_;
  const std::shared_ptr<QLFenceTracker> fenceTracker_;
  std::shared_ptr<QLKVObservation> fenceObserver_;
  const std::shared_ptr<QLFenceCheckOutManager> fenceCheckOutManager_;
  std::shared_ptr<QLKVObservation> fenceCheckOutManagerObserver_;
  const std::shared_ptr<Executor> graphQueue_;
  GpsGradeWindow gpsGradeWindow_;
  double triggerAccuracy_;
  const std::shared_ptr<Output> output_ = std::make_shared<Output>();
  bool isEnabled_ = false;
  double requestedAccuracy_ = kLocationAccuracyThreeKilometers;
  AccuracySuppression suppression_ = AccuracySuppression::inactive();
};

}  // namespace zanthe
