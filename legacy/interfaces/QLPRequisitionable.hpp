// QLPRequisitionable: a sensor-side object that hands out requirement tokens. A sensor runs while
// at least one token is held; each party keeps its own token and gives it back when done.
//
//   auto token = requirement.requireEnablement();
//   requirement.releaseRequirement(token);
//
// Tokens are compared by identity. Releasing a token that is not held does nothing.
#pragma once

#include <memory>

namespace zanthe {

// Opaque; implementations may derive to keep their own data with a token.
class QLRequirementToken {
 public:
  virtual ~QLRequirementToken() = default;
};

class QLPRequisitionable {
 public:
  virtual ~QLPRequisitionable() = default;

  virtual std::shared_ptr<QLRequirementToken> requireEnablement() = 0;
  // `token` may be null (nothing is released then).
  virtual void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) = 0;
  virtual bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const = 0;
};

}  // namespace zanthe
