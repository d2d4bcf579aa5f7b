// QLRemoteRegionMonitoringSensor: region monitoring whose answers come from the remote host (wire
// name "regionMonitoring"). The host reports the whole state at once, the IDs of the fences the
// device is inside:
//
//   {"sensor": "regionMonitoring", "values": {"insideFences": ["fence-1", "fence-7"]}}
//
// `hittingFences` becomes the monitored fences among them, in the order they are monitored; IDs
// of fences not monitored are ignored. A message whose "insideFences" is not a list of texts is
// dropped with a log line and the hits stay. Replacing the monitored fences drops the hits of
// fences that left.
//
//   auto sensor = std::make_shared<QLRemoteRegionMonitoringSensor>();
//   sensor->setMonitoredFences({depot, shop});
//   sensor->hittingFences().addObserver(false, handler);
//
// `mutex_` guards `monitoredFences_` and orders the updates of `hittingFences` (assigned only
// when it changes), which is read and written under it; observers are called under it too, so
// they must not call back into this sensor.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "legacy/engine/QLPRegionMonitoringSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleFence.hpp"

namespace zanthe {

class QLRemoteRegionMonitoringSensor final : public QLAbstractRemoteSensor,
                                             public QLPRegionMonitoringSensor {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  static constexpr const char* kRemoteKey = "regionMonitoring";

  QLRemoteRegionMonitoringSensor() : QLAbstractRemoteSensor(kRemoteKey) {}

  void setValuesFromRemote(const nlohmann::json& values) override;

  Fences monitoredFences() const override;
  void setMonitoredFences(Fences fences) override;

  // Observable under "hittingFences".
  QLObservableProperty<Fences>& hittingFences() override { return hittingFences_; }

 private:
  void assignHitsLocked(Fences hits);

  mutable std::mutex mutex_;  // guards monitoredFences_ and the updates of hittingFences_
  Fences monitoredFences_;
  QLObservableProperty<Fences> hittingFences_{"hittingFences"};
};

}  // namespace zanthe
