// FakeBeaconSensor: a QLPBeaconSensor whose collections the test assigns.
//
//   auto beacons = std::make_shared<FakeBeaconSensor>();
//   beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(1));  // one range
//
// Both collections start empty (present, no range). Thread-safe as its properties are.
#pragma once

#include <cstddef>

#include "interfaces/QLPBeaconSensor.hpp"

namespace zanthe {

class FakeBeaconSensor final : public QLPBeaconSensor {
 public:
  QLObservableProperty<BeaconRanges>& monitoredBeaconRanges() override { return monitored_; }
  QLObservableProperty<BeaconRanges>& detectedBeaconRanges() override { return detected_; }

  // A present collection of `count` placeholder ranges (only counts matter to observers here).
  static BeaconRanges ranges(std::size_t count) { return BeaconRanges::value_type(count); }

 private:
  QLObservableProperty<BeaconRanges> monitored_{kMonitoredBeaconRangesKeyPath, ranges(0)};
  QLObservableProperty<BeaconRanges> detected_{kDetectedBeaconRangesKeyPath, ranges(0)};
};

}  // namespace zanthe
