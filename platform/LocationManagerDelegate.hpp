// LocationManagerDelegate: what a LocationManager reports. Every callback has an empty default, so
// a delegate overrides only what it listens to.
//
//   class Listener : public LocationManagerDelegate {
//     void didEnterRegion(LocationManager&, const Region& r) override { ... }
//   };
//
// Callbacks arrive on the manager's callback queue (the main queue unless the manager was made
// with another), one at a time, in the order the manager derived them.
#pragma once

#include <vector>

#include "platform/Error.hpp"
#include "platform/Location.hpp"
#include "platform/LocationAuthorization.hpp"
#include "platform/RangedBeacon.hpp"
#include "platform/Region.hpp"

namespace zanthe {

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;

  // Oldest first; never empty.
  virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
  virtual void didUpdateHeading(LocationManager&, const Heading&) {}
  // The source of fixes failed or went away (code kLocationErrorLocationUnknown), or updates are
  // not allowed (kLocationErrorDenied).
  virtual void didFailWithError(LocationManager&, const Error&) {}
  virtual void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}

  virtual void didStartMonitoringForRegion(LocationManager&, const Region&) {}
  virtual void monitoringDidFailForRegion(LocationManager&, const Region&, const Error&) {}
  virtual void didDetermineState(LocationManager&, RegionState, const Region&) {}
  virtual void didEnterRegion(LocationManager&, const Region&) {}
  virtual void didExitRegion(LocationManager&, const Region&) {}

  // The beacons of `region` seen in one ranging round, possibly none.
  virtual void didRangeBeacons(LocationManager&, const std::vector<RangedBeacon>&,
                               const BeaconRegion&) {}
  virtual void rangingBeaconsDidFailForRegion(LocationManager&, const BeaconRegion&, const Error&) {
  }

  virtual void didPauseLocationUpdates(LocationManager&) {}
  virtual void didResumeLocationUpdates(LocationManager&) {}
};

// Error domain and codes of the location manager's errors; raw values are the platform's.
inline constexpr const char* kLocationErrorDomain = "LocationManagerError";
inline constexpr int kLocationErrorLocationUnknown = 0;
inline constexpr int kLocationErrorDenied = 1;
inline constexpr int kLocationErrorRegionMonitoringDenied = 4;
inline constexpr int kLocationErrorRegionMonitoringFailure = 5;
inline constexpr int kLocationErrorRangingUnavailable = 16;

}  // namespace zanthe
