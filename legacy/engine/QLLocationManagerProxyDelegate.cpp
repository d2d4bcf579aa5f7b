/*
 * Stands between the platform location manager on one side and the framework's sensors and the
 * host's delegate on the other. Region and beacon events go through `route` to the sensors queue,
 * where a sensor may claim them; an unclaimed one travels on to the main queue for the host. Fixes
 * run through a chain of filters on the sensors queue and end at the location sensor, while
 * errors, pauses and headings are forwarded to the host straight away. `mutex_` guards the
 * delegate, the filters and the filtering switch, which are copied out before use. Queued work
 * holds the object through `shared_from_this`, so a `shared_ptr` must own it.
 */
#include "legacy/engine/QLLocationManagerProxyDelegate.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "telemetry/Events.hpp"

namespace zanthe {

namespace {

// The provider field of the location line: every fix comes from the platform location manager.
constexpr const char* kLocationProvider = "platform";

}  // namespace

// The manager is held weakly and has to be locked at each use. Without an `installRef` function
// the shared context is asked each time a reference is needed, not once here.
QLLocationManagerProxyDelegate::QLLocationManagerProxyDelegate(
    std::weak_ptr<LocationManager> manager, std::shared_ptr<QLCoreLocationSensor> locationSensor,
    std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionSensor,
    std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor,
    std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor, std::shared_ptr<Executor> mainQueue,
    std::function<std::string()> installRef)
    : manager_(std::move(manager)),
      locationSensor_(std::move(locationSensor)),
      regionSensor_(std::move(regionSensor)),
      headingSensor_(std::move(headingSensor)),
      beaconSensor_(std::move(beaconSensor)),
      mainQueue_(std::move(mainQueue)),
      installRef_(installRef ? std::move(installRef)
                             : [] { return ZantheSDKContext::shared()->installRef().toString(); }) {
}

void QLLocationManagerProxyDelegate::setDelegate(
    std::shared_ptr<LocationManagerDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

// Null removes the stage: `processLocations` then hands the batch on unchanged.
void QLLocationManagerProxyDelegate::setLocationFilter(
    std::shared_ptr<QLPCoreLocationFilter> filter) {
  std::lock_guard lock(mutex_);
  locationFilter_ = std::move(filter);
}

void QLLocationManagerProxyDelegate::setRealtimeCompositeFilter(
    std::shared_ptr<QLPCoreLocationFilter> filter) {
  std::lock_guard lock(mutex_);
  realtimeCompositeFilter_ = std::move(filter);
}

// The callback's answer replaces the batch, so it can drop or alter fixes as well as observe them.
void QLLocationManagerProxyDelegate::setSignalLocationSensor(
    SignalLocationUpdates onLocationUpdates) {
  std::lock_guard lock(mutex_);
  signalLocationUpdates_ = std::move(onLocationUpdates);
}

void QLLocationManagerProxyDelegate::setFilteringEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  filteringEnabled_ = enabled;
}

// Answers a strong copy, so the host's object outlives the call made on it even if another thread
// replaces it meanwhile. The lock is released by then, which lets a host call `setDelegate` from
// inside a callback.
std::shared_ptr<LocationManagerDelegate> QLLocationManagerProxyDelegate::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

// The delegate is read at delivery, not when the event arose: an event still queued goes to
// whoever is set by then, and is dropped when nobody is.
void QLLocationManagerProxyDelegate::forwardNow(LocationManager& manager, const HostCall& call) {
  if (auto host = delegate()) call(*host, manager);
}

// Locks the manager only once the main queue runs the call; if it is gone by then, the event is
// dropped.
void QLLocationManagerProxyDelegate::forwardOnMain(HostCall call) {
  mainQueue_->async([self = shared_from_this(), call = std::move(call)] {
    if (auto manager = self->manager_.lock()) self->forwardNow(*manager, call);
  });
}

// `work` answers true to claim the event. It may capture a bare `this` because the queued lambda
// keeps `self` alive around it. `unclaimed` may be null only if `work` can't answer false.
void QLLocationManagerProxyDelegate::route(std::function<bool()> work, HostCall unclaimed) {
  QLBeginSensorsQueueExecute(
      [self = shared_from_this(), work = std::move(work), unclaimed = std::move(unclaimed)] {
        if (!work()) self->forwardOnMain(unclaimed);
      });
}

void QLLocationManagerProxyDelegate::monitoringDidFailForRegion(LocationManager&,
                                                                const Region& region,
                                                                const Error& error) {
  route(
      [this, region, error] {
        // For a beacon region the failure is only claimed, which keeps it from the host; the
        // beacon sensor isn't told of it. Without a beacon sensor the answer is false and the host
        // hears it.
        if (const auto* beacon = std::get_if<BeaconRegion>(&region)) {
          return beaconSensor_ && beaconSensor_->isMonitoredBeaconRegion(*beacon);
        }
        // No identifier check comes first here, unlike in the state, enter and exit callbacks: the
        // sensor's own answer decides.
        return regionSensor_ && regionSensor_->monitoringDidFailForRegion(region, error);
      },
      [region, error](LocationManagerDelegate& d, LocationManager& m) {
        d.monitoringDidFailForRegion(m, region, error);
      });
}

void QLLocationManagerProxyDelegate::didDetermineState(LocationManager&, RegionState state,
                                                       const Region& region) {
  route(
      [this, state, region] {
        if (const auto* beacon = std::get_if<BeaconRegion>(&region)) {
          return beaconSensor_ && beaconSensor_->didDetermineState(state, *beacon);
        }
        // The identifier check precedes the sensor call, so a circular region of the host's never
        // reaches the sensor: the check gives false, `work` answers false, and the event goes to
        // the host on the main queue.
        return regionSensor_ &&
               QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(region) &&
               regionSensor_->didDetermineState(state, region);
      },
      [state, region](LocationManagerDelegate& d, LocationManager& m) {
        d.didDetermineState(m, state, region);
      });
}

void QLLocationManagerProxyDelegate::didEnterRegion(LocationManager&, const Region& region) {
  route(
      [this, region] {
        // Beacon regions are split off by type before the identifier check below, so the beacon
        // sensor alone decides whether one is its own.
        if (const auto* beacon = std::get_if<BeaconRegion>(&region)) {
          return beaconSensor_ && beaconSensor_->didEnterBeaconRegion(*beacon);
        }
        return regionSensor_ &&
               QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(region) &&
               regionSensor_->didEnterRegionMonitoringRegion(region);
      },
      [region](LocationManagerDelegate& d, LocationManager& m) { d.didEnterRegion(m, region); });
}

void QLLocationManagerProxyDelegate::didExitRegion(LocationManager&, const Region& region) {
  route(
      [this, region] {
        if (const auto* beacon = std::get_if<BeaconRegion>(&region)) {
          return beaconSensor_ && beaconSensor_->didExitBeaconRegion(*beacon);
        }
        return regionSensor_ &&
               QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(region) &&
               regionSensor_->didExitRegionMonitoringRegion(region);
      },
      [region](LocationManagerDelegate& d, LocationManager& m) { d.didExitRegion(m, region); });
}

void QLLocationManagerProxyDelegate::didRangeBeacons(LocationManager&,
                                                     const std::vector<RangedBeacon>& beacons,
                                                     const BeaconRegion& region) {
  route(
      [this, beacons, region] {
        if (beaconSensor_) beaconSensor_->updateBeaconRanges(beacons, region);
        // Claimed even without a beacon sensor: ranging results don't go to the host, and the null
        // `unclaimed` must never be called.
        return true;
      },
      nullptr);
}

void QLLocationManagerProxyDelegate::didUpdateLocations(LocationManager&,
                                                        const std::vector<Location>& locations) {
  // The batch is copied into the lambda, since the caller's vector may be gone when the queue gets
  // to it.
  QLBeginSensorsQueueExecute(
      [self = shared_from_this(), locations] { self->processLocations(locations); });
}

void QLLocationManagerProxyDelegate::processLocations(std::vector<Location> locations) {
  std::shared_ptr<QLPCoreLocationFilter> filter;
  std::shared_ptr<QLPCoreLocationFilter> realtime;
  SignalLocationUpdates signal;
  bool filtering = false;
  {
    // One snapshot serves the whole batch: a setter called meanwhile takes effect with the next
    // batch, and the filters run without the lock.
    std::lock_guard lock(mutex_);
    filter = locationFilter_;
    realtime = realtimeCompositeFilter_;
    signal = signalLocationUpdates_;
    filtering = filteringEnabled_;
  }
  // Order matters: the signal callback sees only what the location filter let through, and the
  // later steps see only what the callback answers.
  if (filter) locations = filter->filterLocations(locations);
  if (signal) locations = signal(locations);
  auto manager = manager_.lock();
  // Smaller numbers are finer, so the realtime filter serves only accuracy wishes at or below the
  // constant. In that branch no location line or event is written here; a coarser wish, filtering
  // switched off, a missing filter or an expired manager leads to the logging branch, which leaves
  // the batch as it is.
  if (filtering && realtime && manager &&
      manager->desiredAccuracy() <= kLocationAccuracyNearestTenMeters) {
    locations = realtime->filterLocations(locations);
  } else {
    for (const auto& fix : locations) {
      // The double comma leaves one field empty. Latitude 52.5, longitude 13.4, accuracy 8, course
      // 90 and speed 1.5 give, after the tag,
      // "52.500000,13.400000,8.00,platform,Unknown,,90.00,1.50".
      const auto line =
          fmt::format("{},{:.6f},{:.6f},{:.2f},{},{},,{:.2f},{:.2f}", kLocationUpdateTag,
                      fix.coordinate.latitude, fix.coordinate.longitude, fix.horizontalAccuracy,
                      kLocationProvider, "Unknown", fix.course, fix.speed);
      // Stamped with the fix's own time in whole seconds, not the time of logging: 1000.9 becomes
      // 1000.
      QLSessionLogger::logData(line,
                               static_cast<std::int64_t>(std::floor(fix.timestamp.unixTime())),
                               QLSessionLogger::kSDKLogSuffix, installRef_(), true);
      Events::locationUpdated(fix, "0", "0");
    }
  }
  // A batch filtered down to nothing stops here, so the sensor is never called with an empty
  // vector.
  if (!locations.empty() && locationSensor_) locationSensor_->didUpdateLocations(locations);
}

void QLLocationManagerProxyDelegate::didChangeAuthorizationStatus(LocationManager&,
                                                                  AuthorizationStatus status) {
  // The status is stored on the sensors queue, and the host's delegate is not called from here.
  QLBeginSensorsQueueExecute(
      [self = shared_from_this(), status] { self->authorization_.set(status); });
}

// Heading: the heading sensor takes every one (the check-out reports carry the last), and the
// host, who may have started heading updates itself, hears each too.
void QLLocationManagerProxyDelegate::didUpdateHeading(LocationManager& m, const Heading& heading) {
  // The lambda holds the sensor itself, so it needs nothing of the bridge. The host is called
  // below without waiting for it.
  if (headingSensor_) {
    QLBeginSensorsQueueExecute(
        [sensor = headingSensor_, heading] { sensor->didUpdateHeading(heading); });
  }
  forwardNow(m, [heading](LocationManagerDelegate& d, LocationManager& lm) {
    d.didUpdateHeading(lm, heading);
  });
}

// Runs on the caller's thread with the manager that reported, without the detour through the
// sensors queue. It can therefore overtake a region event that came earlier and is still queued.
void QLLocationManagerProxyDelegate::didFailWithError(LocationManager& m, const Error& error) {
  forwardNow(m, [error](LocationManagerDelegate& d, LocationManager& lm) {
    d.didFailWithError(lm, error);
  });
}

void QLLocationManagerProxyDelegate::didStartMonitoringForRegion(LocationManager& m,
                                                                 const Region& region) {
  // Nothing has to handle a started monitoring, so ownership is settled at once instead of through
  // `route`: the framework's regions and the beacon sensor's are dropped, the rest go to the host.
  if (QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(region)) return;
  if (const auto* beacon = std::get_if<BeaconRegion>(&region);
      beacon && beaconSensor_ && beaconSensor_->isMonitoredBeaconRegion(*beacon)) {
    return;
  }
  forwardNow(m, [region](LocationManagerDelegate& d, LocationManager& lm) {
    d.didStartMonitoringForRegion(lm, region);
  });
}

void QLLocationManagerProxyDelegate::rangingBeaconsDidFailForRegion(LocationManager& m,
                                                                    const BeaconRegion& region,
                                                                    const Error& error) {
  forwardNow(m, [region, error](LocationManagerDelegate& d, LocationManager& lm) {
    d.rangingBeaconsDidFailForRegion(lm, region, error);
  });
}

void QLLocationManagerProxyDelegate::didPauseLocationUpdates(LocationManager& m) {
  forwardNow(
      m, [](LocationManagerDelegate& d, LocationManager& lm) { d.didPauseLocationUpdates(lm); });
}

void QLLocationManagerProxyDelegate::didResumeLocationUpdates(LocationManager& m) {
  forwardNow(
      m, [](LocationManagerDelegate& d, LocationManager& lm) { d.didResumeLocationUpdates(lm); });
}

}  // namespace zanthe
