// QLRuleFenceCheckOutManager: the fence check-out manager. It holds the pending check-outs (fence
// check-ins not yet checked out), watches the device's fixes and the region monitoring sensor's
// fences, and completes a check-out when a pending check-in's fence is left.
//
//   QLRuleFenceCheckOutManager manager(recorder, clock, {.triggerEngine = [] { return 0; }});
//   manager.addPendingCheckOut(pending);         // from the check-in action
//   manager.locationUpdated(fix);                // each fix of the location sensor
//   manager.restorePendingCheckOuts(ruleSet->fences());  // once a rule set is known
//
// Default engine (any value but 1): the first five fixes only fill a window of five accuracy
// circles; from the sixth on each fix replaces the oldest, and a fence is left when none of the
// five circles touches it and the newest is at least `checkoutDistanceAccuracy` from it. Native
// engine (1): one fix whose circle clears the fence by `nativeCheckoutDistance` checks out, and
// so does a fence the region monitoring sensor reports; engine 0 ignores those reports. The engine
// feeds both; while disabled (`setEnabled(false)`; it is made enabled) the manager ignores them.
// The pending check-outs, the rule set and the check-out sequence are QLAbstractCheckOutManager's.
//
// Owner: the abstract manager's `mutex_` also guards the circle window and whether the feed is
// taken. The recorder, the notification action and the observers of `isCheckOutPending` are
// called without it held, on the caller's thread (the engine's queue).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context/ZantheSDKConstants.hpp"
#include "interfaces/QLFenceCheckOutManager.hpp"
#include "legacy/rules/checkout/QLAbstractCheckOutManager.hpp"
#include "legacy/rules/checkout/QLCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLCheckOutReporter.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

class QLRuleFenceCheckOutManager final
    : private QLPPendingCheckOutManager_Implementation<QLPendingCheckIn, QLFenceExit>,
      public QLAbstractCheckOutManager<QLPendingCheckIn, QLFenceExit>,
      public QLFenceCheckOutManager {
 public:
  using QLFenceCheckOutManager::kIsCheckOutPendingKeyPath;
  static constexpr std::size_t kEvaluationWindow = 5;

  struct Settings {
    std::function<int()> triggerEngine = [] { return 0; };
    // Metres; read at each use (the running configuration's check-out distance in the engine).
    std::function<double()> checkoutDistanceAccuracy = [] { return 50.0; };
    double nativeCheckoutDistance =
        ZantheSDKConstants::defaultFenceTrackerNativeCheckoutDistance();  // metres
    // The public location manager's current fix, when it has one.
    std::function<std::optional<Location>()> currentLocation = [] {
      return std::optional<Location>();
    };
    // The public location manager's current heading, when it has one; goes into the reports.
    std::function<std::optional<Heading>()> currentHeading = [] {
      return std::optional<Heading>();
    };
    std::string installRef;  // goes into each session-log line
    // Where each check-out is reported (QLTelemetryCheckOutReporter in the engine); none: no
    // report.
    std::shared_ptr<QLCheckOutReporter> reporter;
  };

  QLRuleFenceCheckOutManager(std::shared_ptr<QLCheckInRecorder> recorder,
                             std::shared_ptr<const Clock> clock, Settings settings);

  QLObservableProperty<bool>& isCheckOutPending() override {
    return QLAbstractCheckOutManager::isCheckOutPending();
  }

  bool isFenceCheckedIn(const QLFence& fence) const;
  // Whether a check-in of the fence still awaits its check-out: held, or set aside by a hand-over
  // whose restore has not yet run. The check-in action asks this before checking in again.
  bool awaitsCheckOut(const QLFence& fence) const;

  void locationUpdated(const Location& location);
  // The fences the region monitoring sensor reports as left.
  void hittingFencesAwaitingCheckOut(const std::vector<std::shared_ptr<const QLFence>>& fences);

  // Takes back the stored pending check-ins: those whose fence is among `fences` await their
  // check-out again; one whose fence is gone is checked out when it was made less than a day
  // before the position used, else left stored (a fence that comes back restores it). The
  // check-outs set aside by the last clear that are not stored (their save not landed or failed)
  // are taken back the same way, unless a newer check-in of their fence is already held.
  void restorePendingCheckOuts(const std::vector<std::shared_ptr<QLRuleFence>>& fences);

  std::size_t evaluationWindowSize() const;

 private:
  void startObservingCheckCriterion() override;
  void stopObservingCheckCriterion() override;
  bool isObservingCheckCriterion() const override;
  void willCheckOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) override;

  // The first fix date that counts for the check-out: the check-in's own fix (which may be a
  // moment older than the check-in), else the check-in.
  static Date judgedFrom(const QLPendingCheckIn& pending);
  QLFenceExit exitFor(const QLPendingCheckIn& pending, const Location& location,
                      double distanceAtExit, double distanceRequired) const;
  // One check-in found at a restore: held again when its fence is among `fences`, else checked
  // out when less than a day old.
  void restoreOne(QLPendingCheckIn pending,
                  const std::vector<std::shared_ptr<QLRuleFence>>& fences);

  std::shared_ptr<QLCheckInRecorder> recorder_;
  Settings settings_;
  bool observing_ = true;  // guarded by mutex_: whether the fixes and region reports are taken
  // Guarded by mutex_. The window's circles with the dates of their fixes: a check-out is judged
  // only on fixes at or after its check-in (a fix queued before the check-in may arrive after it).
  std::deque<std::pair<QLCircle, Date>> circles_;
};

}  // namespace zanthe
