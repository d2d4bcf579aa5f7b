// QLPBeaconSensor: the older layer's beacon sensor as others see it: the beacon ranges it is asked
// to watch and those it currently detects, both observable.
//
//   auto token = sensor->detectedBeaconRanges().addObserver(false, onChange);
//   sensor->detectedBeaconRanges().removeBlockKVObservation(token);
//
// A range (`QLBeaconSensorSetting`: a beacon with a proximity) is defined with the rule set's
// beacons (legacy/rules); here only the collections are. Either collection may be absent (an empty
// optional), which is not the same as empty. The sensor assigns them on the sensors queue; handlers
// run there.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLBeaconSensorSetting;

class QLPBeaconSensor {
 public:
  using BeaconRanges = std::optional<std::vector<std::shared_ptr<const QLBeaconSensorSetting>>>;

  static constexpr const char* kMonitoredBeaconRangesKeyPath = "monitoredBeaconRanges";
  static constexpr const char* kDetectedBeaconRangesKeyPath = "detectedBeaconRanges";

  virtual ~QLPBeaconSensor() = default;

  // The beacons to watch, each with the proximity it has to reach; set by the beacon tracker.
  virtual QLObservableProperty<BeaconRanges>& monitoredBeaconRanges() = 0;
  // The beacons detected, each with its proximity; written by the sensor only.
  virtual QLObservableProperty<BeaconRanges>& detectedBeaconRanges() = 0;
};

}  // namespace zanthe
