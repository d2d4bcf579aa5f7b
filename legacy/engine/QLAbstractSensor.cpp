#include "legacy/engine/QLAbstractSensor.hpp"

namespace zanthe {

std::string QLAbstractSensor::description() const {
  return name_ + (enabled() ? " (enabled)" : " (disabled)");
}

void QLAbstractSensor::setEnabled(bool enabled) {
  if (enabled) {
    startSensor();
  } else {
    stopSensor();
  }
}

}  // namespace zanthe
