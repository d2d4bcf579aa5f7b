// QLCoreLocationBeaconSensor: watches the beacons of the rule set with the platform's beacon-region
// monitoring and ranging, and publishes the beacons detected with their proximity.
//
//   auto sensor = std::make_shared<QLCoreLocationBeaconSensor>(manager, timers);
//   sensor->startSensor();
//   sensor->monitoredBeaconRanges().set(ranges);   // one beacon region per beacon
//   sensor->detectedBeaconRanges().addObserver(false, onDetected);
//
// A beacon's region is monitored while the sensor runs; entering it (or a state of inside) starts
// ranging, leaving it stops ranging and drops the beacon's detection. A ranging round detects a
// beacon seen at its required proximity or nearer, and drops one not seen or farther away. Each
// change of `detectedBeaconRanges` is one assignment of a newly built collection, so a collection
// an observer received is never changed afterwards. The location manager is held weakly; every
// call to it is posted to the main queue, and the state request follows each start of monitoring
// `kStateRequestDelay` seconds later on `timers`. `mutex_` guards the sensor's own fields; the
// properties are assigned outside it. The sensors queue and the engine queue both change the
// detected beacons: each change reads, changes and assigns them under `detectedMutex_`, so no
// change is lost or undone by another, and observers hear the changes in the order made (their
// handlers run under it and must not wait for another thread that changes the detections).
//
// Who needs it running takes an enablement token from it (its `access`, as the beacon tracker
// does while enabled); it runs while a token is held. startSensor and stopSensor switch it
// directly.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "legacy/engine/QLAbstractSensor.hpp"
#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLPBeaconSensor.hpp"
#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLBeaconSensorSetting.hpp"
#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"
#include "platform/MainQueue.hpp"
#include "platform/RangedBeacon.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

// 0 unknown, 1 immediate, 2 near, 3 far, the platform's numbers; any other value is unknown.
int QLProximityFromCLProximity(int proximity);
int QLCLProximityFromQLProximity(int proximity);

class QLCoreLocationBeaconSensor final : public QLAbstractSensor,
                                         public QLEnablementAccess,
                                         public QLPBeaconSensor {
 public:
  static constexpr const char* kSensorName = "QLCoreLocationBeaconSensor";
  static constexpr double kStateRequestDelay = 1.2;  // seconds
  static constexpr const char* kRegionIdentifierPrefix = "__QLBeacon:";
  static constexpr const char* kDiscoveryStartedTag = "SDK_Beacon_Discovery_Started";

  // `timers` must outlive the sensor. `installRef` gives the session log's installation text.
  QLCoreLocationBeaconSensor(std::weak_ptr<LocationManager> locationManager, TimerService& timers,
                             std::shared_ptr<Executor> mainQueue = MainQueue::shared(),
                             std::function<std::string()> installRef = nullptr);
  ~QLCoreLocationBeaconSensor() override;

  // Start: monitors the region of each beacon to watch; stop: stops them and drops every
  // detection.
  void startSensor() override;
  void stopSensor() override;

  QLObservableProperty<BeaconRanges>& monitoredBeaconRanges() override { return monitored_; }
  QLObservableProperty<BeaconRanges>& detectedBeaconRanges() override { return detected_; }

  // One region per beacon (id, UUID, major and minor), made once and kept; its identifier is the
  // prefix and the beacon's id.
  BeaconRegion clBeaconRegionForBeacon(const QLBeacon& beacon);
  bool isMonitoredBeaconRegion(const BeaconRegion& region) const;
  static bool isCLBeacon(const RangedBeacon& seen, const QLBeacon& beacon);
  // Whether a beacon seen at `seen` (0 when not seen) meets the `required` proximity: seen, and
  // at it or nearer; a required 0 accepts any proximity.
  static bool isNearEnough(int seen, int required) {
    return seen != 0 && (required == 0 || seen <= required);
  }
  bool isRangingForBeacon(const QLBeacon& beacon);

  void startMonitoringBeacons(const std::vector<std::shared_ptr<const QLBeacon>>& beacons);
  void stopMonitoringBeacons(const std::vector<std::shared_ptr<const QLBeacon>>& beacons);

  // From the bridge, on the sensors queue; true when the region is one of the sensor's.
  bool didEnterBeaconRegion(const BeaconRegion& region);
  bool didExitBeaconRegion(const BeaconRegion& region);
  bool didDetermineState(RegionState state, const BeaconRegion& region);
  void updateBeaconRanges(const std::vector<RangedBeacon>& beacons, const BeaconRegion& region);

  // Starts ranging the beacon of the setting, unless it is ranged already.
  void didDetectRegionForBeacon(const QLBeaconSensorSetting& setting);
  // Detects the beacon at `proximity`, replacing an earlier detection of it.
  void setDetectedRange(int proximity, const std::shared_ptr<const QLBeacon>& beacon);
  // Stops ranging the beacons of the settings and drops their detections.
  void removeBeaconDetection(
      const std::vector<std::shared_ptr<const QLBeaconSensorSetting>>& settings);

 private:
  void onMain(std::function<void(LocationManager&)> call) const;
  void applyMonitored(const BeaconRanges& before, const BeaconRanges& after);
  std::vector<std::shared_ptr<const QLBeaconSensorSetting>> monitoredForRegion(
      const BeaconRegion& region) const;
  void stopRanging(const BeaconRegion& region);
  void dropDetections(const std::vector<std::shared_ptr<const QLBeaconSensorSetting>>& settings);

  const std::weak_ptr<LocationManager> locationManager_;
  TimerService& timers_;
  const std::shared_ptr<Executor> mainQueue_;
  const std::function<std::string()> installRef_;
  mutable std::mutex mutex_;  // guards regionCache_, ranging_, stateRequests_
  // Held across each read-modify-write of detected_; recursive, as a change may end in another
  // (an observer's, or a removal's own drop).
  std::recursive_mutex detectedMutex_;
  // By the beacon's id, UUID, major and minor.
  std::map<std::string, BeaconRegion> regionCache_;
  std::set<std::string> ranging_;  // region identifiers being ranged
  std::vector<std::unique_ptr<TimerHandle>> stateRequests_;
  QLObservableProperty<BeaconRanges> monitored_{kMonitoredBeaconRangesKeyPath};
  QLObservableProperty<BeaconRanges> detected_{kDetectedBeaconRangesKeyPath};
  std::shared_ptr<QLKVObservation> monitoredObservation_;
};

}  // namespace zanthe
