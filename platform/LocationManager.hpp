// LocationManager: the platform's location service as the framework drives it: standard,
// significant-change and heading updates, circular and beacon region monitoring, beacon ranging,
// and the authorization status. Results come back through a LocationManagerDelegate.
//
//   manager->setDelegate(bridge);
//   manager->setDesiredAccuracy(kLocationAccuracyHundredMeters);
//   manager->startUpdatingLocation();
//   manager->startMonitoringForRegion(CircularRegion{.identifier = "a", .center = c, .radius =
//   200});
//
// Calls may come from any thread (the framework makes them on the main queue); implementations
// guard their state themselves and deliver every callback on their callback queue. A delegate is
// held weakly: a delegate that is gone simply hears nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Location.hpp"
#include "platform/LocationAuthorization.hpp"
#include "platform/LocationManagerDelegate.hpp"
#include "platform/Region.hpp"

namespace zanthe {

// Every fix is delivered; otherwise a fix closer than this many metres to the last delivered one
// is held back.
inline constexpr double kDistanceFilterNone = -1;

class LocationManager {
 public:
  // At most this many regions (circular and beacon together) are monitored at once; a further
  // start fails with kLocationErrorRegionMonitoringFailure.
  static constexpr std::size_t kMaximumMonitoredRegions = 20;
  // The largest radius a circular region may have, metres.
  static constexpr double kMaximumRegionMonitoringDistance = 100000;

  virtual ~LocationManager() = default;

  virtual void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) = 0;

  virtual double desiredAccuracy() const = 0;
  virtual void setDesiredAccuracy(double metres) = 0;
  virtual double distanceFilter() const = 0;
  virtual void setDistanceFilter(double metres) = 0;
  virtual bool allowsBackgroundLocationUpdates() const = 0;
  virtual void setAllowsBackgroundLocationUpdates(bool allowed) = 0;
  virtual AuthorizationStatus authorizationStatus() const = 0;

  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;
  virtual bool isUpdatingLocation() const = 0;
  // Fixes only after the device has moved about kSignificantChangeMeters.
  virtual void startMonitoringSignificantLocationChanges() = 0;
  virtual void stopMonitoringSignificantLocationChanges() = 0;
  virtual void startUpdatingHeading() = 0;
  virtual void stopUpdatingHeading() = 0;

  // The latest fix the manager has, whether or not it was delivered.
  virtual std::optional<Location> location() const = 0;

  virtual void startMonitoringForRegion(const Region& region) = 0;
  virtual void stopMonitoringForRegion(const Region& region) = 0;
  // Answers later with didDetermineState, for any region, monitored or not.
  virtual void requestStateForRegion(const Region& region) = 0;
  virtual std::vector<Region> monitoredRegions() const = 0;

  virtual void startRangingBeaconsInRegion(const BeaconRegion& region) = 0;
  virtual void stopRangingBeaconsInRegion(const BeaconRegion& region) = 0;
  virtual std::vector<BeaconRegion> rangedRegions() const = 0;

  static constexpr double kSignificantChangeMeters = 500;
};

}  // namespace zanthe
