// DerivingLocationManager: a LocationManager that is handed raw fixes, headings and beacon
// sightings by a source (a simulator, a GNSS daemon) and derives from them everything a phone's
// location service would report: filtered location updates, significant changes, region states
// with their enter and exit events, and beacon ranging rounds.
//
//   class MySource : public DerivingLocationManager { ... receiveLocation(fix); ... };
//
// Derivation rules, which sources share:
// - A fix with a negative horizontal accuracy is kept as `location()` but derives nothing.
// - Standard updates deliver a fix when the distance filter lets it through; significant-change
//   monitoring delivers one when no standard update did and the device moved
//   kSignificantChangeMeters since the last significant fix.
// - A monitored circular region is inside when the fix lies within its radius. Its state starts
//   unknown; each change of state is reported with didDetermineState, and a change between inside
//   and outside (never from unknown) is also reported with didEnterRegion / didExitRegion when the
//   region asks for it. A beacon region works alike on the sightings: inside while one of the
//   sighted beacons is in it.
// - Each batch of sightings is one ranging round: every ranged region hears the sighted beacons
//   that are in it, possibly none. Region events of the batch come before its ranging.
// - `requestStateForRegion` answers from the latest fix or sightings (unknown before any).
// - Monitoring needs `authorizedAlways`, updates any status but denied and restricted.
//
// Threading: state is guarded by `mutex_`; callbacks are posted to the callback queue in the
// order derived, also when sources on several threads feed at once (`deliveryMutex_`, taken
// around deriving and posting). Instances must be owned by a std::shared_ptr: a callback posted
// for a manager that is gone by the time it runs is dropped.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"

namespace zanthe {

class DerivingLocationManager : public LocationManager,
                                public std::enable_shared_from_this<DerivingLocationManager> {
 public:
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) override;

  double desiredAccuracy() const override;
  void setDesiredAccuracy(double metres) override;
  double distanceFilter() const override;
  void setDistanceFilter(double metres) override;
  bool allowsBackgroundLocationUpdates() const override;
  void setAllowsBackgroundLocationUpdates(bool allowed) override;
  AuthorizationStatus authorizationStatus() const override;
  // The host reports a new status; the delegate hears of a change.
  void setAuthorizationStatus(AuthorizationStatus status);

  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;
  bool isUpdatingLocation() const override;
  void startMonitoringSignificantLocationChanges() override;
  void stopMonitoringSignificantLocationChanges() override;
  bool isMonitoringSignificantLocationChanges() const;
  void startUpdatingHeading() override;
  void stopUpdatingHeading() override;

  std::optional<Location> location() const override;

  void startMonitoringForRegion(const Region& region) override;
  void stopMonitoringForRegion(const Region& region) override;
  void requestStateForRegion(const Region& region) override;
  std::vector<Region> monitoredRegions() const override;

  void startRangingBeaconsInRegion(const BeaconRegion& region) override;
  void stopRangingBeaconsInRegion(const BeaconRegion& region) override;
  std::vector<BeaconRegion> rangedRegions() const override;

 protected:
  // `authorization` defaults to the process-wide LocationAuthorization.
  explicit DerivingLocationManager(std::shared_ptr<Executor> callbackQueue,
                                   std::shared_ptr<LocationAuthorization> authorization = nullptr);

  // Feeding, from any thread.
  void receiveLocation(const Location& fix);
  void receiveHeading(const Heading& heading);
  // All beacons in sight now; an empty batch means none is.
  void receiveBeacons(const std::vector<RangedBeacon>& sightings);
  // Reported as didFailWithError.
  void receiveError(const Error& error);

  // Whether anybody needs fixes now (standard, significant-change or heading updates, or a
  // circular region monitored). Called outside every lock after each change of that answer (so a
  // source may join its feeding thread here); calls from several threads may arrive out of order,
  // so a source should act on `isSourceNeeded()` rather than on the argument.
  virtual void sourceNeeded(bool /*needed*/) {}
  bool isSourceNeeded() const;

 private:
  using Callback = std::function<void(LocationManagerDelegate&, LocationManager&)>;
  struct Monitored {
    Region region;
    RegionState state = RegionState::unknown;
  };

  // Holding deliveryMutex_: runs `derive` under mutex_ and posts what it collected; then, with no
  // lock held, tells the source when the demand for fixes changed.
  void change(const std::function<void(std::vector<Callback>&)>& derive);
  bool sourceNeededLocked() const;
  // Adds a denial when the authorization status forbids updates.
  bool refusedUpdates(std::vector<Callback>& out) const;
  void transition(Monitored& monitored, RegionState state, std::vector<Callback>& out) const;
  RegionState stateLocked(const Region& region) const;

  const std::shared_ptr<Executor> callbackQueue_;
  const std::shared_ptr<LocationAuthorization> authorization_;
  std::recursive_mutex deliveryMutex_;  // held while deriving and posting; outside mutex_
  mutable std::mutex mutex_;            // guards everything below
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double desiredAccuracy_ = kLocationAccuracyBest;
  double distanceFilter_ = kDistanceFilterNone;
  bool allowsBackground_ = false;
  bool updating_ = false;
  bool significant_ = false;
  bool heading_ = false;
  bool sourceNeeded_ = false;
  std::optional<Location> lastFix_;
  std::optional<Location> lastDelivered_;
  std::optional<Location> lastSignificant_;
  std::optional<std::vector<RangedBeacon>> lastSightings_;
  std::vector<Monitored> monitored_;
  std::vector<BeaconRegion> ranged_;
};

}  // namespace zanthe
