// QLBeaconCheckOutManager: the beacon check-out manager. It holds the pending check-outs (beacon
// check-ins not yet checked out), watches the beacon sensor's detected ranges while enabled, and
// completes a check-out when a pending check-in's beacon is no longer detected.
//
//   QLBeaconCheckOutManager manager(recorder, beaconSensor, clock, {.installRef = ref});
//   manager.setEnabled(true);                  // observes `detectedBeaconRanges`
//   manager.addPendingCheckOut(pending);       // from the check-in action
//   manager.restorePendingCheckOuts(ruleSet->beaconFilters());  // once a rule set is known
//
// A detected collection that is absent (the sensor has published none) says nothing and checks
// nothing out; a present one checks out every pending beacon it lacks. Each check-out writes the
// session-log line "SDK_Beacon_Checkout,<name>,<id>". A check-out takes the current fix, else the
// last one handed to `locationUpdated`, else the check-in's own fix stamped now; its dwell time is
// never negative. The pending check-outs, the rule set, `enabled` and the check-out sequence are
// QLAbstractCheckOutManager's.
//
// Owner: the abstract manager's `mutex_` also guards the observation. The recorder, the
// notification action and the observers of `isCheckOutPending` are called without it held, on the
// caller's thread (the sensors queue for sensor changes, the engine's queue otherwise).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/QLPBeaconSensor.hpp"
#include "legacy/rules/QLBeaconSensorSetting.hpp"
#include "legacy/rules/checkout/QLAbstractCheckOutManager.hpp"
#include "legacy/rules/checkout/QLBeaconCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLCheckOutReporter.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

class QLBeaconFilter;

class QLBeaconCheckOutManager final
    : private QLPPendingCheckOutManager_Implementation<QLPendingBeaconCheckIn, QLBeaconLost>,
      public QLAbstractCheckOutManager<QLPendingBeaconCheckIn, QLBeaconLost> {
 public:
  struct Settings {
    // The public location manager's current fix and heading, when it has them.
    std::function<std::optional<Location>()> currentLocation = [] {
      return std::optional<Location>();
    };
    std::function<std::optional<Heading>()> currentHeading = [] {
      return std::optional<Heading>();
    };
    std::string installRef;  // goes into each session-log line
    // Where each check-out is reported (QLTelemetryCheckOutReporter in the engine); none: no
    // report.
    std::shared_ptr<QLCheckOutReporter> reporter;
  };

  // Made disabled: it observes the sensor once `setEnabled(true)`.
  QLBeaconCheckOutManager(std::shared_ptr<QLBeaconCheckInRecorder> recorder,
                          std::shared_ptr<QLPBeaconSensor> beaconSensor,
                          std::shared_ptr<const Clock> clock, Settings settings);
  ~QLBeaconCheckOutManager() override;

  bool isBeaconCheckedIn(const QLBeacon& beacon) const;
  // Whether a check-in of the beacon still awaits its check-out: held, or set aside by a hand-over
  // whose restore has not yet run. The check-in action asks this before checking in again.
  bool awaitsCheckOut(const QLBeacon& beacon) const;

  // The newest fix of the location sensor: the stand-in position of later check-outs.
  void locationUpdated(const Location& location);
  // The beacon sensor's new detected ranges (the observation's handler).
  void detectedBeaconRangesChanged(const QLPBeaconSensor::BeaconRanges& ranges);

  // Takes back the stored pending beacon check-ins: those whose beacon one of `filters` names
  // await their check-out again; one whose beacon is gone is checked out when it was made less
  // than a day before the position used, else left stored (a beacon that comes back restores it).
  // The check-outs set aside by the last clear that are not stored are taken back the same way,
  // unless a newer check-in of their beacon is already held.
  void restorePendingCheckOuts(const std::vector<const QLBeaconFilter*>& filters);

 private:
  void startObservingCheckCriterion() override;
  void stopObservingCheckCriterion() override;
  bool isObservingCheckCriterion() const override;
  void willCheckOut(const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending) override;

  QLBeaconLost lostFor(const QLPendingBeaconCheckIn& pending, const Location& location) const;
  // One check-in found at a restore: held again when its beacon is among `filters`, else checked
  // out when less than a day old.
  void restoreOne(QLPendingBeaconCheckIn pending,
                  const std::vector<const QLBeaconFilter*>& filters);

  const std::shared_ptr<QLBeaconCheckInRecorder> recorder_;
  const std::shared_ptr<QLPBeaconSensor> beaconSensor_;
  const Settings settings_;
  std::shared_ptr<QLKVObservation> beaconsObservation_;  // guarded by mutex_
};

}  // namespace zanthe
