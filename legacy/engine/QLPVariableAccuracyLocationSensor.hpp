// QLPVariableAccuracyLocationSensor: a variable-accuracy sensor that also publishes the latest
// position it produced, observable under the key "location".
//
//   auto token = sensor.location().addObserver(true, [](const auto&, const auto& now) { ... });
#pragma once

#include <optional>

#include "legacy/interfaces/QLPVariableAccuracySensor.hpp"
#include "legacy/interfaces/QLObservableProperty.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLPVariableAccuracyLocationSensor : public QLPVariableAccuracySensor {
 public:
  static constexpr const char* kLocationKey = "location";

  // Empty until the first fix.
  virtual QLObservableProperty<std::optional<Location>>& location() = 0;
};

}  // namespace zanthe
