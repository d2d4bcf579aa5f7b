// QLCoreLocationRegionMonitoringSensor: puts circular fences onto the platform's region monitoring
// and publishes the fences the device is inside (`hittingFences`).
//
//   auto sensor = std::make_shared<QLCoreLocationRegionMonitoringSensor>(manager);
//   sensor->setMonitoredFences({depot, shop});   // regions "__QLRegionMonitoring:<fence id>"
//   sensor->setEnabled(true);                    // starts monitoring them
//
// Only fences with a circular shape get a region; at most
// `ZantheSDKConstants::defaultMaxMonitoringRegions()` of them, in the order given. The delegate
// bridge offers region events through the `did…` operations; each answers whether the region is
// one of this sensor's (an identifier with the region-monitoring prefix), and what is not claimed
// goes on to the host's delegate. The location manager is held weakly: calls to it are posted to
// the main queue and do nothing once it has gone. `mutex_` guards the sensor's fields; the
// observable properties are assigned outside it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "legacy/engine/QLPEnableable.hpp"
#include "legacy/interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Region.hpp"

namespace zanthe {

class QLCoreLocationRegionMonitoringSensor final : public QLPEnableable {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  static constexpr const char* kHittingFencesKeyPath = "hittingFences";

  explicit QLCoreLocationRegionMonitoringSensor(
      std::weak_ptr<LocationManager> locationManager,
      std::shared_ptr<Executor> mainQueue = MainQueue::shared());

  // Whether the region is one the framework made for its own monitoring.
  static bool isInternalRegionMonitoringRegion(const Region& region);
  // The platform region of a circular fence; nothing for any other shape.
  static std::optional<CircularRegion> regionForFence(const QLRuleFence& fence);

  bool enabled() const override;
  // On: monitors the regions of the monitored fences; off: stops them and forgets the hits.
  void setEnabled(bool enabled) override;
  void startSensor() { setEnabled(true); }
  void stopSensor() { setEnabled(false); }

  Fences monitoredFences() const;
  // Replaces the fences to monitor; while enabled, regions of fences that left are stopped and
  // those of new ones started.
  void setMonitoredFences(Fences fences);
  void startMonitoringFences(const Fences& fences);
  void stopMonitoringFences(const Fences& fences);
  // Asks the platform for the state of every monitored region.
  void requestStateForRegions();

  bool isFenceInCurrentlyMonitoredRegions(const QLRuleFence& fence) const;
  // The monitored fences the region stands for.
  Fences monitoredFencesForRegion(const Region& region) const;

  QLObservableProperty<Fences>& hittingFences() { return hittingFences_; }

  // Region events from the bridge, on the sensors queue; true when the region is the sensor's.
  bool didEnterRegionMonitoringRegion(const Region& region);
  bool didExitRegionMonitoringRegion(const Region& region);
  bool didDetermineState(RegionState state, const Region& region);
  bool monitoringDidFailForRegion(const Region& region, const Error& error);

 private:
  void onMain(std::function<void(LocationManager&)> call) const;
  Fences limitedLocked(const Fences& fences) const;
  void markHit(const Region& region, bool inside);

  const std::weak_ptr<LocationManager> locationManager_;
  const std::shared_ptr<Executor> mainQueue_;
  mutable std::mutex mutex_;  // guards enabled_, monitoredFences_
  bool enabled_ = false;
  Fences monitoredFences_;
  QLObservableProperty<Fences> hittingFences_{kHittingFencesKeyPath};
};

}  // namespace zanthe
