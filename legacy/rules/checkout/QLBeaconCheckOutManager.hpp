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
// never negative.
//
// Owner: `mutex_` guards the pending and set-aside check-outs (`pendingCheckOuts_`, not locked
// itself), the last fix, the observation, the rule set and the environment. The recorder, the
// notification action and the observers of `isCheckOutPending` are called without it held, on the
// caller's thread (the sensors queue for sensor changes, the engine's queue otherwise).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "legacy/interfaces/QLPBeaconSensor.hpp"
#include "legacy/rules/QLBeaconSensorSetting.hpp"
#include "legacy/rules/checkout/QLBeaconCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLCheckOutReporter.hpp"
#include "legacy/rules/checkout/QLPendingCheckOuts.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

class QLBeaconFilter;
class QLRuleSet;
struct QLActionEnvironment;

class QLBeaconCheckOutManager final {
 public:
  static constexpr const char* kIsCheckOutPendingKeyPath = "isCheckOutPending";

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

  QLBeaconCheckOutManager(std::shared_ptr<QLBeaconCheckInRecorder> recorder,
                          std::shared_ptr<QLPBeaconSensor> beaconSensor,
                          std::shared_ptr<const Clock> clock, Settings settings);
  ~QLBeaconCheckOutManager();

  QLObservableProperty<bool>& isCheckOutPending() { return pending_; }

  // Enabled, the manager observes the sensor's detected ranges; disabled, it does not.
  void setEnabled(bool enabled);
  bool enabled() const;

  // The rule set whose zones the check-outs belong to: a check-out fires the application
  // notification action of its zone's rules (and is told to the host only when the zone's
  // check-in/out action has `notifyApplication` on, or when the zone left the rule set).
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet);
  // Where the host's delegate and main queue are found; held weakly (the environment holds the
  // manager).
  void setActionEnvironment(std::weak_ptr<const QLActionEnvironment> environment);

  void addPendingCheckOut(const QLPendingBeaconCheckIn& pending);
  bool isBeaconCheckedIn(const QLBeacon& beacon) const;
  // Whether a check-in of the beacon still awaits its check-out: held, or set aside by a hand-over
  // whose restore has not yet run. The check-in action asks this before checking in again.
  bool awaitsCheckOut(const QLBeacon& beacon) const;
  std::vector<QLPendingBeaconCheckIn> checkIns() const;
  // Forgets every pending check-out (not the stored ones: a restore brings those back). The
  // forgotten ones are set aside until the next restore has run (`awaitsCheckOut` still says so,
  // so nothing checks their beacon in again meanwhile); it takes back those it does not find
  // stored: a check-in made while the rule set is handed over may not be saved yet, and a
  // recorder that stores nothing would otherwise lose every check-out at each hand-over.
  void clearAllPendingCheckOuts();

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

  // Completes the check-out: tells the recorder, drops the pending check-out and fires the
  // zone's application-notification action.
  void checkOut(const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending);

 private:
  Location checkOutLocation(const QLPendingBeaconCheckIn& pending) const;
  QLBeaconLost lostFor(const QLPendingBeaconCheckIn& pending, const Location& location) const;
  void publishPending();
  // One check-in found at a restore: held again when its beacon is among `filters`, else checked
  // out when less than a day old.
  void restoreOne(QLPendingBeaconCheckIn pending,
                  const std::vector<const QLBeaconFilter*>& filters);

  const std::shared_ptr<QLBeaconCheckInRecorder> recorder_;
  const std::shared_ptr<QLPBeaconSensor> beaconSensor_;
  const std::shared_ptr<const Clock> clock_;
  const Settings settings_;
  QLObservableProperty<bool> pending_{kIsCheckOutPendingKeyPath, false};

  mutable std::mutex mutex_;
  QLPendingCheckOuts<QLPendingBeaconCheckIn> pendingCheckOuts_;
  std::optional<Location> lastFix_;
  std::shared_ptr<QLKVObservation> beaconsObservation_;
  std::shared_ptr<const QLRuleSet> ruleSet_;
  std::weak_ptr<const QLActionEnvironment> environment_;
};

}  // namespace zanthe
