// QLPVariableAccuracySensor: the older layer's location sensor as the newer layer drives it:
// accuracy requirements through tokens, and direct starts and stops of the platform location
// updates for periodic polling.
//
//   auto token = sensor->requireWithAccuracy(QLCoreLocation_MinimumAccuracy);
//   sensor->stopLocationSensor();  sensor->startLocationSensor();
//
// The start and stop operations are optional: a sensor that has none keeps the defaults, which do
// nothing, and callers send them regardless. Implementations say which thread they expect; the
// newer layer calls from the signal graph's queue and posts accuracy changes to the sensors queue.
#pragma once

#include "interfaces/QLPRequisitionableToAccuracy.hpp"

namespace zanthe {

// Bounds of the location sensor's accuracy, metres: the coarsest and the finest it asks for.
inline constexpr double QLCoreLocation_MinimumAccuracy = 3000.0;
inline constexpr double QLCoreLocation_MaximumAccuracy = 5.0;

class QLPVariableAccuracySensor : public QLPRequisitionableToAccuracy {
 public:
  virtual double minimumAccuracy() const = 0;
  virtual double maximumAccuracy() const = 0;
  virtual double targetAccuracy() const = 0;
  virtual void setTargetAccuracy(double accuracy) = 0;

  virtual void startLocationSensor() {}
  // Starts updates through the main queue; for callers that may be off it (an expiring background
  // task's handler).
  virtual void startLocationSensorOnMainThread() {}
  virtual void stopLocationSensor() {}
};

}  // namespace zanthe
