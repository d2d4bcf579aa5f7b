// QLPBatterySensor: the battery's charge, 0…1, or -1 while it is unknown.
//
//   if (device->batterySensor()->charge() >= 0) { ... }
#pragma once

namespace zanthe {

class QLPBatterySensor {
 public:
  static constexpr double kUnknownCharge = -1;

  virtual ~QLPBatterySensor() = default;
  virtual double charge() const = 0;
};

}  // namespace zanthe
