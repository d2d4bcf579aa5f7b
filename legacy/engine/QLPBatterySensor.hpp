// QLPBatterySensor: the battery's charge, 0…1, or -1 while it is unknown.
//
//   if (device->batterySensor()->charge() >= 0) { ... }
//   auto token = device->batterySensor()->chargeProperty().addObserver(false, onCharge);
#pragma once

#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLPBatterySensor {
 public:
  static constexpr double kUnknownCharge = -1;

  virtual ~QLPBatterySensor() = default;
  virtual double charge() const = 0;
  // The charge as others observe it (key path "charge"), assigned when a reading changes it.
  virtual QLObservableProperty<double>& chargeProperty() = 0;
};

}  // namespace zanthe
