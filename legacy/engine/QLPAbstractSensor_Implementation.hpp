// QLPAbstractSensor_Implementation: what a concrete sensor does when it is switched on and off.
// The shared sensor base (QLAbstractSensor) calls these from setEnabled and from its enablement
// tokens; callers may also call them directly.
//
//   sensor->startSensor();   // starts the platform updates behind the sensor
//   sensor->stopSensor();    // and stops them
//
// Each is idempotent: starting a running sensor or stopping a stopped one changes nothing, unless
// the sensor's header says otherwise.
#pragma once

namespace zanthe {

class QLPAbstractSensor_Implementation {
 public:
  virtual ~QLPAbstractSensor_Implementation() = default;

  virtual void startSensor() = 0;
  virtual void stopSensor() = 0;
};

}  // namespace zanthe
