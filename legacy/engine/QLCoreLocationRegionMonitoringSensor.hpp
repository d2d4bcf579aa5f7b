// QLCoreLocationRegionMonitoringSensor: puts circular fences onto the platform's region monitoring
// and publishes the fences the device is inside (`hittingFences`, and
// `hittingFencesAwaitingCheckOut` for the fences kept only until their check-out is settled).
//
//   auto sensor = std::make_shared<QLCoreLocationRegionMonitoringSensor>(manager);
//   sensor->setMonitoredFences({depot, shop});   // regions "__QLRegionMonitoring:<fence id>"
//   sensor->startSensor();                       // starts monitoring them
//
// Fence regions: only fences with a circular shape get one; at most
// `ZantheSDKConstants::defaultMaxMonitoringRegions()` of them, the fences awaiting check-out
// first (a check-out must not be missed), then the monitored fences in the order given. A fence in
// both lists has one region. Each start of a fence region is followed by a state request, since
// the platform reports no entry into a region the device is already inside.
//
// Two more regions make the platform wake the framework when the device moves on, both centred
// on the device's latest fix (the location manager's, or one given to `locationUpdated`):
// - the device region, radius `defaultDeviceExitRegionRadius` (or the fix's accuracy when that is
//   larger, so that the fix's own scatter does not leave it);
// - the farthest exit region, reaching the centre of the farthest fence region monitored (no
//   farther than the platform allows); leaving it means the fences chosen no longer surround the
//   device. It is not drawn while no fence region is monitored.
// Leaving either sets `deviceExitDetected` and draws both again around the latest fix, which
// clears it; when there is no fix yet it stays set until one comes.
//
// `hittingFencesAwaitingCheckOut` losing a fence means the device left it: that is the fence's
// check-out. Both hit lists are assigned only when they change.
//
// The delegate bridge offers region events through the `did…` operations; each answers whether the
// region is one of this sensor's (an identifier with the region-monitoring prefix), and what is
// not claimed goes on to the host's delegate. The location manager is held weakly: calls to it are
// posted to the main queue and do nothing once it has gone. `mutex_` guards the sensor's fields;
// the observable properties are assigned outside it.
//
// Who needs it running takes an enablement token from it (its `access`, as the native fence
// tracker does while enabled); it is enabled while a token is held. setEnabled switches it
// directly (the engine switches it off while a new rule set is handed over).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "legacy/engine/QLAbstractSensor.hpp"
#include "legacy/engine/QLPRegionMonitoringSensor.hpp"
#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"
#include "platform/LocationManager.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Region.hpp"

namespace zanthe {

class QLCoreLocationRegionMonitoringSensor final : public QLAbstractSensor,
                                                   public QLEnablementAccess,
                                                   public QLPRegionMonitoringSensor {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  static constexpr const char* kSensorName = "QLCoreLocationRegionMonitoringSensor";
  static constexpr const char* kHittingFencesKeyPath = "hittingFences";
  static constexpr const char* kHittingFencesAwaitingCheckOutKeyPath =
      "hittingFencesAwaitingCheckOut";
  static constexpr const char* kMonitoredFencesAwaitingCheckOutKeyPath =
      "monitoredFencesAwaitingCheckOut";
  static constexpr const char* kDeviceExitDetectedKeyPath = "deviceExitDetected";

  explicit QLCoreLocationRegionMonitoringSensor(
      std::weak_ptr<LocationManager> locationManager,
      std::shared_ptr<Executor> mainQueue = MainQueue::shared());

  // Whether the region is one the framework made for its own monitoring.
  static bool isInternalRegionMonitoringRegion(const Region& region);
  // The platform region of a circular fence; nothing for any other shape.
  static std::optional<CircularRegion> regionForFence(const QLRuleFence& fence);
  static bool isFenceCircularRegion(const CircularRegion& a, const CircularRegion& b);

  // Start: monitors the fence regions and draws the device and farthest exit regions; stop: stops
  // every region and forgets the hits.
  void startSensor() override;
  void stopSensor() override;

  Fences monitoredFences() const override;
  // Replaces the fences to monitor; while enabled, regions of fences that left are stopped and
  // those of new ones started.
  void setMonitoredFences(Fences fences) override;
  // Observable; set by the native tracker like `setMonitoredFences`.
  QLObservableProperty<Fences>& monitoredFencesAwaitingCheckOut() { return awaitingProperty_; }
  void setMonitoredFencesAwaitingCheckOut(Fences fences);
  void startMonitoringFences(const Fences& fences);
  void stopMonitoringFences(const Fences& fences);
  // Asks the platform for the state of every monitored fence region.
  void requestStateForRegions();

  // A new fix of the device: draws the device and farthest exit regions around it when they are
  // not drawn yet or the device has left them.
  void locationUpdated(const Location& location);
  // Draw the special regions again around the location manager's latest fix (or the last one
  // given to `locationUpdated` when the manager has none).
  void refreshDeviceRegion();
  void refreshFarthestExitRegion();

  bool isFenceInCurrentlyMonitoredRegions(const QLRuleFence& fence) const;
  static bool isRegionInCurrentFenceToMonitor(const Region& region, const Fences& fences);
  static bool isFenceInSet(const QLRuleFence& fence, const Fences& fences);
  // The monitored fences the region stands for; with `excludingFenceCheckouts` false, those
  // awaiting check-out too.
  Fences monitoredFencesForRegion(const Region& region, bool excludingFenceCheckouts = true) const;

  QLObservableProperty<Fences>& hittingFences() override { return hittingFences_; }
  QLObservableProperty<Fences>& hittingFencesAwaitingCheckOut() { return hittingAwaiting_; }
  QLObservableProperty<bool>& deviceExitDetected() { return deviceExitDetected_; }

  // Region events from the bridge, on the sensors queue; true when the region is the sensor's.
  bool didEnterRegionMonitoringRegion(const Region& region);
  bool didExitRegionMonitoringRegion(const Region& region);
  bool didDetermineState(RegionState state, const Region& region);
  bool monitoringDidFailForRegion(const Region& region, const Error& error);

 private:
  enum class Special { device, farthestExit };

  void onMain(std::function<void(LocationManager&)> call) const;
  // The fences that get a region now, in the order they get it.
  Fences regionalLocked() const;
  // Starts and stops the difference between the regions wanted and those started.
  void reconcile();
  void setInside(const Region& region, bool inside);
  void publishHits();
  void deviceLeft();
  void drawSpecial(Special which, const std::optional<Location>& fix);
  std::optional<CircularRegion> specialRegionLocked(Special which, const Location& fix) const;
  static bool isSpecialRegion(const Region& region);

  const std::weak_ptr<LocationManager> locationManager_;
  const std::shared_ptr<Executor> mainQueue_;
  // guards monitoredFences_, awaitingFences_, started_, inside_, drawn_, lastFix_
  mutable std::mutex mutex_;
  Fences monitoredFences_;
  Fences awaitingFences_;
  Fences started_;                // fences whose regions are being monitored
  std::set<std::string> inside_;  // identifiers of fence regions the device is inside
  std::set<Special> drawn_;       // special regions being monitored
  std::optional<Location> lastFix_;
  QLObservableProperty<Fences> awaitingProperty_{kMonitoredFencesAwaitingCheckOutKeyPath};
  QLObservableProperty<Fences> hittingFences_{kHittingFencesKeyPath};
  QLObservableProperty<Fences> hittingAwaiting_{kHittingFencesAwaitingCheckOutKeyPath};
  QLObservableProperty<bool> deviceExitDetected_{kDeviceExitDetectedKeyPath, false};
};

}  // namespace zanthe
