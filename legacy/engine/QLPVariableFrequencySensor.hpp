// QLPVariableFrequencySensor: a sensor sampled at a variable interval (the accelerometer), driven
// through requirement tokens that carry an interval wish in seconds.
//
//   auto token = sensor.requireWithInterval(0.1);
//   sensor.updateRequirement(token, 1.0);
#pragma once

#include <memory>

#include "interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLPRequisitionableToFrequency : public QLPRequisitionable {
 public:
  virtual std::shared_ptr<QLRequirementToken> requireWithInterval(double seconds) = 0;
  // A token not held is ignored.
  virtual void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                                 double seconds) = 0;
  virtual double requiredInterval(const std::shared_ptr<QLRequirementToken>& token) const = 0;
};

class QLPVariableFrequencySensor : public QLPRequisitionableToFrequency {
 public:
  virtual double minimumInterval() const = 0;
  virtual double maximumInterval() const = 0;
  virtual double targetInterval() const = 0;
  virtual void setTargetInterval(double seconds) = 0;
};

}  // namespace zanthe
