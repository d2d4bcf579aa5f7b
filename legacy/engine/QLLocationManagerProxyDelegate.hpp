// QLLocationManagerProxyDelegate: the delegate installed on the platform location manager. It takes
// every callback off the thread it arrives on (the main queue) onto the sensors queue, offers it
// to the framework's own sensor for that region or data first, and passes to the host's delegate
// only what no sensor claimed, so the framework's regions stay invisible to the host.
//
//   auto bridge = std::make_shared<QLLocationManagerProxyDelegate>(
//       manager, locationSensor, regionSensor, headingSensor, beaconSensor);
//   bridge->setDelegate(hostDelegate);
//   manager->setDelegate(bridge);
//
// Routing: beacon-region events go to the beacon sensor, internal circular regions to the region
// monitoring sensor, ranging always to the beacon sensor; a region event nobody claims reaches the
// host's delegate on the main queue. Fixes pass the location filter, then either the real-time
// filter (filtering on and the manager's desired accuracy at most ten metres) or one
// "SDK_Location_Update" line and telemetry event each, then go to the location sensor when any
// remain; they never reach the host. A heading goes to the heading sensor on the sensors queue and
// to the host's delegate at once. An authorization change is published as
// `authorizationStatus`. Every other callback reaches the host's delegate at once, unchanged.
// Sensors may be null (their events are then unclaimed). The manager is held weakly; the host's
// delegate strongly. `mutex_` guards the delegate and the filters; the sensors queue orders the
// sensor work.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"
#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "platform/LocationManagerDelegate.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

// An object that filters a batch of fixes; the result may be empty.
class QLPCoreLocationFilter {
 public:
  virtual ~QLPCoreLocationFilter() = default;
  virtual std::vector<Location> filterLocations(const std::vector<Location>& locations) = 0;
};

class QLLocationManagerProxyDelegate final
    : public LocationManagerDelegate,
      public std::enable_shared_from_this<QLLocationManagerProxyDelegate> {
 public:
  static constexpr const char* kLocationUpdateTag = "SDK_Location_Update";

  QLLocationManagerProxyDelegate(std::weak_ptr<LocationManager> manager,
                                 std::shared_ptr<QLCoreLocationSensor> locationSensor,
                                 std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionSensor,
                                 std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor,
                                 std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor,
                                 std::shared_ptr<Executor> mainQueue = MainQueue::shared(),
                                 std::function<std::string()> installRef = nullptr);

  void setDelegate(std::shared_ptr<LocationManagerDelegate> delegate);
  void setLocationFilter(std::shared_ptr<QLPCoreLocationFilter> filter);
  void setRealtimeCompositeFilter(std::shared_ptr<QLPCoreLocationFilter> filter);
  void setFilteringEnabled(bool enabled);
  // The newer layer's location sensor, as the function that hands it a batch and answers what it
  // lets through (it publishes the fixes into the signal graph); every batch passes through it
  // after the location filter. None: batches go straight on.
  using SignalLocationUpdates = std::function<std::vector<Location>(const std::vector<Location>&)>;
  void setSignalLocationSensor(SignalLocationUpdates onLocationUpdates);

  QLObservableProperty<AuthorizationStatus>& authorizationStatus() { return authorization_; }

  void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override;
  void didUpdateHeading(LocationManager&, const Heading& heading) override;
  void didFailWithError(LocationManager&, const Error& error) override;
  void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override;
  void didStartMonitoringForRegion(LocationManager&, const Region& region) override;
  void monitoringDidFailForRegion(LocationManager&, const Region& region,
                                  const Error& error) override;
  void didDetermineState(LocationManager&, RegionState state, const Region& region) override;
  void didEnterRegion(LocationManager&, const Region& region) override;
  void didExitRegion(LocationManager&, const Region& region) override;
  void didRangeBeacons(LocationManager&, const std::vector<RangedBeacon>& beacons,
                       const BeaconRegion& region) override;
  void rangingBeaconsDidFailForRegion(LocationManager&, const BeaconRegion& region,
                                      const Error& error) override;
  void didPauseLocationUpdates(LocationManager&) override;
  void didResumeLocationUpdates(LocationManager&) override;

 private:
  using HostCall = std::function<void(LocationManagerDelegate&, LocationManager&)>;
  // Runs `work` on the sensors queue; when it answers false, `unclaimed` goes to the host.
  void route(std::function<bool()> work, HostCall unclaimed);
  void forwardOnMain(HostCall call);
  void forwardNow(LocationManager& manager, const HostCall& call);
  void processLocations(std::vector<Location> locations);
  std::shared_ptr<LocationManagerDelegate> delegate() const;

  const std::weak_ptr<LocationManager> manager_;
  const std::shared_ptr<QLCoreLocationSensor> locationSensor_;
  const std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionSensor_;
  const std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor_;
  const std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor_;
  const std::shared_ptr<Executor> mainQueue_;
  const std::function<std::string()> installRef_;
  mutable std::mutex mutex_;  // guards delegate_, the filters, the signal sensor, filteringEnabled_
  std::shared_ptr<LocationManagerDelegate> delegate_;
  std::shared_ptr<QLPCoreLocationFilter> locationFilter_;
  std::shared_ptr<QLPCoreLocationFilter> realtimeCompositeFilter_;
  SignalLocationUpdates signalLocationUpdates_;
  bool filteringEnabled_ = false;
  QLObservableProperty<AuthorizationStatus> authorization_{"authorizationStatus",
                                                           AuthorizationStatus::notDetermined};
};

}  // namespace zanthe
