// QLPRequisitionableToAccuracy: requirement tokens that carry an accuracy wish in metres; the
// sensor runs at the finest accuracy any held token asks for, within its bounds.
//
//   auto token = sensor.requireWithAccuracy(3000);
//   sensor.updateRequirement(token, 10);
#pragma once

#include <memory>

#include "interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLPRequisitionableToAccuracy : public QLPRequisitionable {
 public:
  // A new token holding the wish, or null when the sensor cannot take one.
  virtual std::shared_ptr<QLRequirementToken> requireWithAccuracy(double accuracy) = 0;
  // Changes the wish of a held token; a null or unknown token is ignored.
  virtual void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                                 double accuracy) = 0;
  // The wish recorded for the token.
  virtual double requiredAccuracy(const std::shared_ptr<QLRequirementToken>& token) const = 0;
};

}  // namespace zanthe
