// QLPAccelerometerSensor: the latest acceleration sample, in g, observable under
// "acceleration".
//
//   auto token = device->accelerometerSensor()->acceleration().addObserver(true, onSample);
#pragma once

#include <optional>

#include "legacy/engine/QLAcceleration.hpp"
#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLPAccelerometerSensor {
 public:
  virtual ~QLPAccelerometerSensor() = default;
  // Empty until the first sample.
  virtual QLObservableProperty<std::optional<QLAcceleration>>& acceleration() = 0;
};

}  // namespace zanthe
