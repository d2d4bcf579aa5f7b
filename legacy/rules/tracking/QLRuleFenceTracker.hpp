// QLRuleFenceTracker: the fence tracker. It follows the device against the rule set's fences with
// the device's own fixes: the device's geometry, the fences the device hits and the focused fence
// (the nearest one) are kept up to date as fixes arrive and spatial objects are enabled.
//
//   auto tracker = std::make_shared<QLRuleFenceTracker>(
//       checkOutManager, {.isExcluded = [&](const auto& f) { ... }});
//   tracker->setFences(ruleSet->fences());
//   auto required = tracker->requireEnablement();   // enabled while held
//   auto token = tracker->hittingFences().addObserver(false, onHits);
//   tracker->locationUpdated(fix);
//
// A fence counts as hit when the device's point lies in it, the fix is accurate enough for the
// fence, and the fence is neither excluded nor checked in. Accurate enough is at least as accurate
// as the trigger accuracy for a high-accuracy fence; a low-accuracy fence also takes fixes up to
// the relaxed bound (`relaxedAccuracy`) while the trigger accuracy is stricter. Hits are
// evaluated again after the device has moved 2.0 m, and on every fix after one that was too coarse
// for some fence (the first-hit mark: set until a fix is accurate enough for every fence); the
// focus after 20.0 m. Each evaluation assigns `hittingFences` and
// `focusedFence` (observers hear every evaluation). The focus ranks fences by signed distance:
// negative inside a circle or inside a closed outline.
//
// Enabled, it holds a requirement token on the location sensor (`locationSensorRequirementToken`),
// given back when it is disabled or goes. It is requisitionable itself (its `access`): whoever
// needs it tracking takes a token, and it is enabled while any token is held.
//
// Owner: `mutex_` guards the fences and the evaluation state; `enablement_` its on/off state and
// sensor token. The observable properties are
// assigned without it, on the caller's thread (the engine's queue); refreshes after an enablement
// change run on the executor given (the engine queue by default).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLFenceTracker.hpp"
#include "interfaces/QLPEnablementObserver.hpp"
#include "interfaces/QLPRuleSetConsumer.hpp"
#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/tracking/QLTrackerEnablement.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

class QLRuleFenceTracker final : public QLFenceTracker,
                                 public QLEnablementAccess,
                                 public QLPRuleSetConsumer,
                                 public QLPEnablementObserver,
                                 public std::enable_shared_from_this<QLRuleFenceTracker> {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  static constexpr double kHitRefreshDistance = 2.0;     // metres
  static constexpr double kFocusRefreshDistance = 20.0;  // metres

  struct Settings {
    // Whether the rule set state excludes the spatial object; none excluded when empty.
    std::function<bool(const QLPSpatialObject&)> isExcluded;
    // Whether a refresh may run now: background location updates on or the application active.
    std::function<bool()> mayRefresh = [] { return true; };
    // Where enablement refreshes run; the engine queue when null.
    std::shared_ptr<Executor> queue;
    double fenceTriggerAccuracy = 65.0;  // metres
    // The accuracy, metres, enough for a low-accuracy fence whatever the trigger accuracy; read
    // at each evaluation (the running configuration's Wi-Fi-grade threshold in the engine).
    std::function<double()> relaxedAccuracy = [] { return 70.0; };
    // The location sensor's `access`, required while the tracker is enabled; none when null.
    std::shared_ptr<QLPRequisitionable> locationSensorAccess;
  };

  QLRuleFenceTracker(std::shared_ptr<QLRuleFenceCheckOutManager> checkOutManager,
                     Settings settings);

  // QLFenceTracker
  QLObservableProperty<std::shared_ptr<const QLFence>>& focusedFence() override {
    return focusedFence_;
  }
  double focalDistance() const override;
  double locationAccuracy() const override;
  void setFenceTriggerAccuracy(double accuracy) override;

  QLObservableProperty<Fences>& hittingFences() { return hittingFences_; }
  // The last fix the tracker took, assigned once its hits and focus are judged for it: with
  // `hittingFences` it gives which fences one fix hits.
  QLObservableProperty<std::optional<Location>>& location() { return location_; }

  void setFences(const std::vector<std::shared_ptr<QLRuleFence>>& fences);
  // The fences with their index, as the rule set's own index holds them.
  void setFenceIndex(std::shared_ptr<const QLFenceIndex> fences);

  // QLPEnableable: disabled, fixes are ignored and the location sensor's token is given back.
  bool enabled() const override;
  void setEnabled(bool enabled) override;

  // Held on the location sensor while enabled; null otherwise.
  std::shared_ptr<QLRequirementToken> locationSensorRequirementToken() const {
    return enablement_.token(0);
  }
  // Takes the set's fences as `setFences` does (none for a null set).
  std::shared_ptr<const QLRuleSet> ruleSet() const override;
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) override;

  void locationUpdated(const Location& location);
  void refreshHittingFences(const Location& location);
  void refreshFocusedFence();
  // Spatial objects were enabled or disabled: hits and focus are refreshed on the queue, unless
  // `mayRefresh` says no by then. A tracker gone by then refreshes nothing.
  void enablementOfSpatialObjectsChanged();
  // Whichever objects changed, hits and focus are refreshed as by the call above.
  void enablementOfSpatialObjects(const SpatialObjects& objects, bool enabled) override;
  bool isRefreshPending() const;

  // Metres a fence's accuracy class adds to its distance when fences are ranked for focus.
  static double desiredAccuracyFromFenceAccuracy(int fenceAccuracy);
  // The accuracy, metres, a fix must reach to hit a fence of the class; and the finest that any
  // of the fences asks.
  double requiredAccuracyFromFenceAccuracy(int fenceAccuracy) const;
  double lowestRequiredAccuracy() const;
  bool isAccuracySufficientForHit(double accuracy, const QLFence& fence) const;

 private:
  bool excluded(const QLRuleFence& fence) const;
  // Unlocked forms of the above; `mutex_` held.
  double requiredAccuracy(int fenceAccuracy, double relaxedAccuracy) const;

  std::shared_ptr<QLRuleFenceCheckOutManager> checkOutManager_;
  Settings settings_;
  QLObservableProperty<std::shared_ptr<const QLFence>> focusedFence_{kFocusedFenceKeyPath};
  QLObservableProperty<Fences> hittingFences_{"hittingFences"};
  QLObservableProperty<std::optional<Location>> location_{"location"};

  QLTrackerEnablement enablement_;

  mutable std::mutex mutex_;
  // The fences followed, with their spatial index: the rule set's own (shared with the other
  // holders of the set), or one made for the list given to setFences.
  std::shared_ptr<const QLFenceIndex> fences_ = std::make_shared<const QLFenceIndex>(Fences{});
  std::shared_ptr<const QLRuleSet> ruleSet_;
  bool isFirstHit_ = true;
  bool isRefreshPending_ = false;
  double focalDistance_;
  double locationAccuracy_ = 0;
  std::optional<Location> deviceLocation_;
  std::optional<Location> lastPointHitEvaluationLocation_;
  std::optional<Location> lastClosestFenceEvaluationLocation_;
};

}  // namespace zanthe
