// ProxyBeaconSensor: joins the older beacon sensor to the signal graph. While on, it watches the
// sensor's monitored and detected beacon ranges and publishes `isRangingForBeacon`: true while
// either collection holds a range, false when both are empty or either is absent.
//
//   ProxyBeaconSensor proxy(beaconSensor, graphQueue);
//   proxy.setIsEnabled(true);  // fires at the next change of either collection
//
// It fires on every change notification, also when the answer is unchanged, and nothing when
// switched on (the current ranges are not read then) or off (the signal keeps its last value).
// Observation handlers run on the thread that changed the collection; when a graph queue is given
// and that thread is not on it, the firing is posted there, so subscribers always run on the
// graph's queue. Fields are owned by that queue: call `setIsEnabled` there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/QLPBeaconSensor.hpp"
#include "platform/Executor.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/Sensor.hpp"

namespace zanthe {

class ProxyBeaconSensor final : public Sensor {
 public:
  static constexpr const char* kName = "ProxyBeaconSensor";

  // REQUIRES: beaconSensor != nullptr.
  explicit ProxyBeaconSensor(std::shared_ptr<QLPBeaconSensor> beaconSensor,
                             std::shared_ptr<Executor> graphQueue = nullptr);
  // Ends the observations.
  ~ProxyBeaconSensor() override;
  ProxyBeaconSensor(const ProxyBeaconSensor&) = delete;
  ProxyBeaconSensor& operator=(const ProxyBeaconSensor&) = delete;

  const std::string& name() const override { return name_; }
  bool isEnabled() const override { return isEnabled_; }
  void setIsEnabled(bool enabled) override;

  // Keeps its last value; silent until the first notification after switching on.
  Signal<bool>& isRangingForBeacon() { return output_->isRangingForBeacon; }

 private:
  void startObserving();
  void stopObserving();
  void updateBeaconRequirement();

  const std::string name_ = kName;
  bool isEnabled_ = false;
  // Shared with posted firings, which may outlive the proxy.
  struct Output {
    Signal<bool> isRangingForBeacon{/*retainLastValue=*/true};
    // Bumped at each stop of observing, on the graph queue; a firing posted under an earlier
    // observation is dropped.
    std::uint64_t observation = 0;
  };

  const std::shared_ptr<Output> output_ = std::make_shared<Output>();
  const std::shared_ptr<QLPBeaconSensor> beaconSensor_;
  const std::shared_ptr<Executor> graphQueue_;
  std::shared_ptr<QLKVObservation> monitoredBeaconObserver_;
  std::shared_ptr<QLKVObservation> detectedBeaconObserver_;
};

}  // namespace zanthe
