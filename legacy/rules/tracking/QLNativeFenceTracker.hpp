// QLNativeFenceTracker: follows the device against the rule set's fences with the platform's
// region monitoring. It keeps the fences the region monitoring sensor is to watch, those of them
// awaiting a check-out, and the fences the device hits, up to date as fixes arrive, the fences
// change and spatial objects are enabled or disabled.
//
//   auto tracker = std::make_shared<QLNativeFenceTracker>(checkOutManager, settings);
//   tracker->setFences(ruleSet->fences());
//   auto required = tracker->requireEnablement();   // enabled while held
//   auto token = tracker->monitoredFences().addObserver(false, sensorSetsItsRegions);
//
// A fence is monitored when it has a circular region and is checked in or not excluded, so a
// checked-in fence stays monitored while its rule excludes it. A fence counts as hit when the fix
// lies in it and is accurate to the native engine's check-in bound
// (`kCheckInAccuracyThreshold`), and the fence is neither excluded nor checked in.
//
// Enabled, it holds a requirement token on the region monitoring sensor and one on the location
// sensor (`regionMonitoringSensorRequirementToken`, `locationSensorRequirementToken`), given back
// when it is disabled or goes. Each new rule set renews the region monitoring token, so that the
// sensor, switched off while a rule set is handed over, runs again over the new fences. It is
// requisitionable itself (its `access`): it is enabled while any token is held.
//
// Owner: `mutex_` guards the fences and the device state; `enablement_` the on/off state and the
// sensor tokens. Properties are assigned without either on the caller's thread, and enablement
// refreshes run on the given executor.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/context/ZantheSDKConstants.hpp"
#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLPEnablementObserver.hpp"
#include "interfaces/QLPRuleSetConsumer.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/tracking/QLTrackerEnablement.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

class QLNativeFenceTracker final : public QLEnablementAccess,
                                   public QLPRuleSetConsumer,
                                   public QLPEnablementObserver,
                                   public std::enable_shared_from_this<QLNativeFenceTracker> {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;
  static constexpr double kCheckInAccuracyThreshold =
      ZantheSDKConstants::defaultNativeFenceTrackerCheckInAccuracyThreshold();  // metres

  struct Settings {
    // Whether the rule set state excludes the spatial object; none excluded when empty.
    std::function<bool(const QLPSpatialObject&)> isExcluded;
    // Where enablement refreshes run; the engine queue when null.
    std::shared_ptr<Executor> queue;
    // The sensors' `access`, each required while the tracker is enabled; none when null.
    std::shared_ptr<QLPRequisitionable> regionMonitoringSensorAccess;
    std::shared_ptr<QLPRequisitionable> locationSensorAccess;
  };

  QLNativeFenceTracker(std::shared_ptr<QLRuleFenceCheckOutManager> checkOutManager,
                       Settings settings);

  QLObservableProperty<Fences>& monitoredFences() { return monitoredFences_; }
  QLObservableProperty<Fences>& monitoredFencesAwaitingCheckOut() { return awaitingCheckOut_; }
  QLObservableProperty<Fences>& hittingFences() { return hittingFences_; }
  // The last fix the tracker took, assigned once its hits are judged for it.
  QLObservableProperty<std::optional<Location>>& location() { return location_; }

  // Empty `fences` stands for no rule set: fixes are then ignored.
  void setFences(const std::vector<std::shared_ptr<QLRuleFence>>& fences);

  // QLPEnableable: disabled, fixes are ignored and the sensors' tokens are given back.
  bool enabled() const override;
  void setEnabled(bool enabled) override;

  // Held on the sensors while enabled; null otherwise.
  std::shared_ptr<QLRequirementToken> regionMonitoringSensorRequirementToken() const {
    return enablement_.token(kRegionMonitoringSensor);
  }
  std::shared_ptr<QLRequirementToken> locationSensorRequirementToken() const {
    return enablement_.token(kLocationSensor);
  }
  // Takes the set's fences as `setFences` does (none for a null set).
  std::shared_ptr<const QLRuleSet> ruleSet() const override;
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) override;

  void locationUpdated(const Location& location);
  void refreshMonitoredFences();
  void refreshHittingFences(const Location& location);
  void enablementOfSpatialObjectsChanged();
  // Whichever objects changed, the monitored fences are refreshed as by the call above.
  void enablementOfSpatialObjects(const SpatialObjects& objects, bool enabled) override;

  std::optional<QLPoint> deviceGeometry() const;
  double locationAccuracy() const;
  bool isRefreshPending() const;

 private:
  static constexpr std::size_t kRegionMonitoringSensor = 0;  // indexes into enablement_
  static constexpr std::size_t kLocationSensor = 1;

  bool excluded(const QLRuleFence& fence) const;

  std::shared_ptr<QLRuleFenceCheckOutManager> checkOutManager_;
  Settings settings_;
  QLTrackerEnablement enablement_;
  QLObservableProperty<Fences> monitoredFences_{"monitoredFences"};
  QLObservableProperty<Fences> awaitingCheckOut_{"monitoredFencesAwaitingCheckOut"};
  QLObservableProperty<Fences> hittingFences_{"hittingFences"};
  QLObservableProperty<std::optional<Location>> location_{"location"};

  mutable std::mutex mutex_;
  Fences fences_;
  std::shared_ptr<const QLRuleSet> ruleSet_;
  bool hasRuleSet_ = false;
  bool isRefreshPending_ = false;
  std::optional<QLPoint> deviceGeometry_;
  double locationAccuracy_ = 0;
};

}  // namespace zanthe
