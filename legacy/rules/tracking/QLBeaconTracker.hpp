// QLBeaconTracker: keeps the beacon sensor's monitored beacon ranges in line with the rule set's
// beacon filters and the device's movement.
//
//   auto tracker = std::make_shared<QLBeaconTracker>(beaconSensor, QLBeaconTracker::Settings{
//       .beaconReevaluationDistance = [] { return
//       configuration().beaconTrackerReevaluationDistance; }});
//   tracker->setRuleSet(ruleSet);
//   auto required = tracker->requireEnablement();   // enabled while held
//   tracker->locationUpdated(fix);  // each fix of the location sensor
//
// Each refresh hands the sensor one range per beacon of the rule set's beacon filters (the
// filter's beacon with its proximity), skipping beacons the rule set state excludes and filters
// without a beacon; a beacon named by several filters is watched once, at the widest of their
// proximities. A refresh runs on the first fix and afterwards only once the device is at least
// `beaconReevaluationDistance` from the fix of the last refresh (smaller moves do not move that
// point); a new rule set or an enablement change refreshes too.
//
// Enabled, it holds a requirement token on the location sensor and one on the beacon sensor
// (`locationSensorRequirementToken`, `beaconSensorRequirementToken`), given back when it is
// disabled or goes. It is requisitionable itself (its `access`): it is enabled while any token
// is held.
//
// Owner: `mutex_` guards the filters and the refresh state; `enablement_` the on/off state and
// the sensor tokens. The sensor's property is assigned
// without it, on the caller's thread (the engine's queue); refreshes after an enablement change
// run on the executor given (the engine queue by default).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLPBeaconSensor.hpp"
#include "interfaces/QLPEnablementObserver.hpp"
#include "interfaces/QLPRuleSetConsumer.hpp"
#include "legacy/rules/QLBeaconSensorSetting.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/tracking/QLTrackerEnablement.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLBeaconTracker final : public QLEnablementAccess,
                              public QLPRuleSetConsumer,
                              public QLPEnablementObserver,
                              public std::enable_shared_from_this<QLBeaconTracker> {
 public:
  using Ranges = std::vector<std::shared_ptr<const QLBeaconSensorSetting>>;

  struct Settings {
    // Whether the rule set state excludes the spatial object; none excluded when empty.
    std::function<bool(const QLPSpatialObject&)> isExcluded;
    // Where enablement refreshes run; the engine queue when null.
    std::shared_ptr<Executor> queue;
    // The distance moved, metres, after which the ranges are refreshed again; read at each fix
    // (the running configuration's beacon re-evaluation distance in the engine).
    std::function<double()> beaconReevaluationDistance = [] { return 10.0; };
    // The sensors' `access`, each required while the tracker is enabled; none when null.
    std::shared_ptr<QLPRequisitionable> locationSensorAccess;
    std::shared_ptr<QLPRequisitionable> beaconSensorAccess;
  };

  QLBeaconTracker(std::shared_ptr<QLPBeaconSensor> beaconSensor, Settings settings);

  // Takes the rule set's beacon filters (none for null) and refreshes the monitored ranges.
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) override;
  std::shared_ptr<const QLRuleSet> ruleSet() const override;
  // QLPEnableable. Disabled, fixes are ignored, the sensors' tokens are given back and the beacon
  // sensor keeps the ranges it has.
  void setEnabled(bool enabled) override;
  bool enabled() const override;

  // Held on the sensors while enabled; null otherwise.
  std::shared_ptr<QLRequirementToken> locationSensorRequirementToken() const {
    return enablement_.token(0);
  }
  std::shared_ptr<QLRequirementToken> beaconSensorRequirementToken() const {
    return enablement_.token(1);
  }

  void locationUpdated(const Location& location);
  // Hands the sensor the ranges the rule set asks for now.
  void refreshMonitoredBeacons();
  // Spatial objects were enabled or disabled: the ranges are refreshed on the queue. A tracker
  // gone by then refreshes nothing.
  void enablementOfSpatialObjectsChanged();
  // Whichever objects changed, the ranges are refreshed as by the call above.
  void enablementOfSpatialObjects(const SpatialObjects& objects, bool enabled) override;
  bool isRefreshPending() const;
  // Forgets the refresh point: the next fix refreshes.
  void reset();

  // The sensor's detected ranges, for those who watch the tracker rather than the sensor.
  QLObservableProperty<QLPBeaconSensor::BeaconRanges>& detectedBeaconRanges() {
    return beaconSensor_->detectedBeaconRanges();
  }
  std::optional<Location> lastRangingRefreshLocation() const;

 private:
  Ranges wantedRanges() const;

  const std::shared_ptr<QLPBeaconSensor> beaconSensor_;
  const Settings settings_;
  QLTrackerEnablement enablement_;

  mutable std::mutex mutex_;
  std::shared_ptr<const QLRuleSet> ruleSet_;
  bool isRefreshPending_ = false;
  std::optional<Location> lastRangingRefreshLocation_;
};

}  // namespace zanthe
