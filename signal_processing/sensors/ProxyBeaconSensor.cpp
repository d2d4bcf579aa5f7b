#include "signal_processing/sensors/ProxyBeaconSensor.hpp"

#include <utility>

#include "signal_processing/internal/OnGraphQueue.hpp"

namespace zanthe {

ProxyBeaconSensor::ProxyBeaconSensor(std::shared_ptr<QLPBeaconSensor> beaconSensor,
                                     std::shared_ptr<Executor> graphQueue)
    : beaconSensor_(std::move(beaconSensor)), graphQueue_(std::move(graphQueue)) {}

ProxyBeaconSensor::~ProxyBeaconSensor() {
  stopObserving();
}

void ProxyBeaconSensor::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (enabled) {
    startObserving();
  } else {
    stopObserving();
  }
}

void ProxyBeaconSensor::startObserving() {
  if (monitoredBeaconObserver_ || detectedBeaconObserver_) return;
  // The handlers capture no `this`: the proxy ends both observations before it goes away, and a
  // handler already running on another thread touches only shared state.
  auto handler = [sensor = std::weak_ptr(beaconSensor_), output = output_, queue = graphQueue_,
                  observation = output_->observation](const auto&, const auto&) {
    auto beacons = sensor.lock();
    if (!beacons) return;
    const auto monitored = beacons->monitoredBeaconRanges().get();
    const auto detected = beacons->detectedBeaconRanges().get();
    const bool ranging = monitored && detected && (!monitored->empty() || !detected->empty());
    internal::onGraphQueue(queue, [output, ranging, observation] {
      if (output->observation == observation) output->isRangingForBeacon.fire(ranging);
    });
  };
  monitoredBeaconObserver_ = beaconSensor_->monitoredBeaconRanges().addObserver(false, handler);
  detectedBeaconObserver_ = beaconSensor_->detectedBeaconRanges().addObserver(false, handler);
}

void ProxyBeaconSensor::stopObserving() {
  if (!monitoredBeaconObserver_ || !detectedBeaconObserver_) return;
  beaconSensor_->monitoredBeaconRanges().removeBlockKVObservation(monitoredBeaconObserver_);
  monitoredBeaconObserver_.reset();
  beaconSensor_->detectedBeaconRanges().removeBlockKVObservation(detectedBeaconObserver_);
  detectedBeaconObserver_.reset();
  ++output_->observation;
}

}  // namespace zanthe
