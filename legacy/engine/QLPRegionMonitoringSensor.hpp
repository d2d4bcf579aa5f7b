// QLPRegionMonitoringSensor: which of the monitored fences the device is inside, observable
// under "hittingFences". The tracker sets the fences to monitor; the sensor writes the hits.
//
//   sensor->setMonitoredFences(fences);
//   auto token = sensor->hittingFences().addObserver(true, onHits);
#pragma once

#include <memory>
#include <vector>

#include "interfaces/QLObservableProperty.hpp"
#include "legacy/rules/QLRuleFence.hpp"

namespace zanthe {

class QLPRegionMonitoringSensor {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  virtual ~QLPRegionMonitoringSensor() = default;
  virtual Fences monitoredFences() const = 0;
  virtual void setMonitoredFences(Fences fences) = 0;
  virtual QLObservableProperty<Fences>& hittingFences() = 0;
};

}  // namespace zanthe
