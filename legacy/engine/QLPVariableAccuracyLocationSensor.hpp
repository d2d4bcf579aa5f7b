// QLPVariableAccuracyLocationSensor: a variable-accuracy sensor that also publishes the latest
// position it produced, observable under the key "location".
//
//   auto token = sensor.location().addObserver(true, [](const auto&, const auto& now) { ... });
#pragma once

#include <optional>

#include "legacy/engine/QLPLocationSensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "interfaces/QLPVariableAccuracySensor.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLPVariableAccuracyLocationSensor : public QLPVariableAccuracySensor,
                                          public QLPLocationSensor {};

}  // namespace zanthe
