// QLPLocationSensor: a source of positions, whatever feeds it (the platform, a remote host, a
// recorded log). The latest position is observable under the key "location".
//
//   auto token = device->locationSensor()->location().addObserver(true, onFix);
#pragma once

#include <optional>

#include "interfaces/QLObservableProperty.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLPLocationSensor {
 public:
  static constexpr const char* kLocationKey = "location";

  virtual ~QLPLocationSensor() = default;
  // Empty until the first fix.
  virtual QLObservableProperty<std::optional<Location>>& location() = 0;
};

}  // namespace zanthe
