// FenceTracker: the newer layer's own fence tracker. For each fix it builds the device's hitting
// geometry (a point, or the segment moved along since the last movement reference), decides which
// enabled fences the device hits and which one is focused, and publishes both. It re-evaluates
// only when the device has moved far enough since the last evaluation.
//
//   FenceTracker tracker;
//   tracker.enabledFences().resolve([&] { return zones.enabledFenceList(); });
//   tracker.setIsEnabled(true);  tracker.setLocation(fix);  // may fire both signals
//
// The graph feeds it but, as the system stands, never enables it or resolves its fences; the live
// check-ins are made by the older tracker behind ProxyFenceTracker. Thresholds come from one
// snapshot of ZantheSDKContext::shared()'s configuration per fix or decision. Accuracies are
// horizontal accuracies in metres, GPS-grade at most fenceTrackerGpsAccuracyTriggerThreshold and
// Wi-Fi-grade at most fenceTrackerWifiAccuracyTriggerThreshold, both inclusive. The wait for
// GPS-grade accuracy is the GpsGradeWindow that ProxyFenceTracker decides on as well, on the same
// time source in the graph. Owned by the graph's serial executor.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/context/Configuration.hpp"
#include "geometry/DeviceGeometry.hpp"
#include "geometry/GeoPoint.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/GraphNode.hpp"
#include "signal_processing/LazyInput.hpp"
#include "signal_processing/fence_tracker/GpsGradeWindow.hpp"
#include "signal_processing/suppression/AccuracySuppression.hpp"
#include "zones/fences/Fence.hpp"
#include "zones/fences/FenceCollection.hpp"
#include "zones/fences/FenceList.hpp"
#include "zones/fences/HittingGeoFeature.hpp"

namespace zanthe {

class FenceTracker final : public GraphNode {
 public:
  static constexpr const char* kName = "FenceTracker";
  // How long GPS-grade accuracy is waited for before a Wi-Fi-grade fix may hit a high fence.
  static constexpr double kWaitingTimeForGPSAccuracyTimeInterval = GpsGradeWindow::kDuration;
  // Distance handicaps when choosing the focused fence, metres.
  static constexpr double kMaximumNonGPSAccuracy = 100.0;  // low-accuracy fence
  static constexpr double kMaximumGPSAccuracy = 5.0;       // high-accuracy fence

  using DateGenerator = GpsGradeWindow::DateGenerator;

  // `dateGenerator` (the window's time source) defaults to the system clock.
  explicit FenceTracker(DateGenerator dateGenerator = nullptr);
  FenceTracker(const FenceTracker&) = delete;
  FenceTracker& operator=(const FenceTracker&) = delete;

  const std::string& name() const override { return name_; }

  // Every write runs an update while enabled, also of the same fix.
  const Location& location() const { return location_; }
  void setLocation(const Location& location);
  // While enabled, a change to GPS-grade stamps the time, a change to anything coarser clears it.
  double requestedAccuracy() const { return requestedAccuracy_; }
  void setRequestedAccuracy(double accuracy);
  // Stored only.
  const AccuracySuppression& suppression() const { return suppression_; }
  void setSuppression(const AccuracySuppression& value) { suppression_ = value; }
  // Switching off fires an empty hit list and no focused fence; switching on fires nothing.
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool enabled);

  // The fences of the enabled zones, pulled at every due evaluation and only then. A snapshot of
  // the version last pulled reuses the collections built from it at once, whatever its length; a
  // new version whose list is identical to the last one in every field reuses them too.
  LazyInput<FenceList>& enabledFences() { return enabledFences_; }

  // Both keep their last value; fired whole at each evaluation, also when unchanged.
  Signal<std::vector<HittingGeoFeature>>& hittingFences() { return hittingFences_; }
  Signal<std::optional<Fence>>& closestFocusedFence() { return closestFocusedFence_; }

  // The tracker's decisions, on the state they find.
  bool isAccuracySufficientForHit(double accuracy) const;
  bool isAccuracyAtLeastMinRequiredForHighAccuracyFence(double accuracy) const;
  bool isMovementSignificant(const GeoPoint& from, const GeoPoint& to) const;
  // Moves the movement reference and `isFirstHit`.
  DeviceGeometry refreshDeviceHittingGeometryForLocation(const Location& location);
  std::vector<HittingGeoFeature> refreshHittingFences(const FenceCollection& entire,
                                                      const FenceCollection& lowAccuracy,
                                                      const DeviceGeometry& device) const;
  static double distanceOffset(Fence::FenceAccuracy accuracy);
  // The high fence unless the low one is at least as near after the handicaps.
  static std::optional<Fence> refreshFocusedFence(const FenceCollection& highAccuracy,
                                                  const FenceCollection& lowAccuracy,
                                                  const DeviceGeometry& device);
  // The choice between the two collections' closest fences: the high one only when its
  // handicapped distance is strictly less, so a tie goes to the low one.
  static std::optional<Fence> chooseFocusedFence(FenceCollection::Closest high,
                                                 FenceCollection::Closest low);

  bool isFirstHit() const { return isFirstHit_; }
  std::optional<Date> lastTimeHighAccuracyRequestedOrReceived() const {
    return gpsGradeWindow_.openedAt();
  }

 private:
  struct Collections {
    FenceCollection entire;
    FenceCollection high;
    FenceCollection low;
  };

  void locationUpdated();
  // The decisions above on one configuration snapshot.
  static bool isMovementSignificant(const GeoPoint& from, const GeoPoint& to, double threshold);
  bool isAccuracySufficientForHit(double accuracy, const Configuration& configuration) const;
  DeviceGeometry refreshDeviceHittingGeometryForLocation(const Location& location,
                                                         const Configuration& configuration);
  std::vector<HittingGeoFeature> refreshHittingFences(const FenceCollection& entire,
                                                      const FenceCollection& lowAccuracy,
                                                      const DeviceGeometry& device,
                                                      const Configuration& configuration) const;
  const Collections& collectionsFor(const FenceList& fences);

  const std::string name_ = kName;
  GpsGradeWindow gpsGradeWindow_;
  bool isFirstHit_ = true;
  std::optional<Location> lastPointHitEvaluationLocation_;
  std::optional<Location> lastFocusedFenceEvaluationLocation_;
  std::optional<Location> lastDeviceHittingGeometryEvaluationLocation_;
  double requestedAccuracy_ = kLocationAccuracyThreeKilometers;
  Location location_;
  bool isEnabled_ = false;
  LazyInput<FenceList> enabledFences_;
  AccuracySuppression suppression_ = AccuracySuppression::inactive();
  Signal<std::vector<HittingGeoFeature>> hittingFences_{/*retainLastValue=*/true};
  Signal<std::optional<Fence>> closestFocusedFence_{/*retainLastValue=*/true};
  // The collections of the last evaluation, reused while the pulled fences stay identical, and
  // the version of the list they were last found to stand for.
  std::optional<Collections> collections_;
  std::optional<FenceList> collectionsList_;
};

}  // namespace zanthe
