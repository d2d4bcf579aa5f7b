// QLPRequisitionable: a sensor-side object that hands out requirement tokens. A sensor runs while
// at least one token is held; each party keeps its own token and gives it back when done.
//
//   auto token = requirement.requireEnablement();
//   requirement.releaseRequirement(token);
//   QLRefreshRequirement(requirement, heldToken, isNeeded);   // hold one exactly while needed
//
// Tokens are compared by identity. Releasing a token that is not held does nothing.
#pragma once

#include <memory>
#include <utility>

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

// Keeps `token` in line with `required`: takes one on `requisitionable` when required and none is
// held, gives it back (leaving `token` null) when no longer required; otherwise does nothing.
inline void QLRefreshRequirement(QLPRequisitionable& requisitionable,
                                 std::shared_ptr<QLRequirementToken>& token, bool required) {
  if (required && !token) {
    token = requisitionable.requireEnablement();
  } else if (!required && token) {
    requisitionable.releaseRequirement(std::exchange(token, nullptr));
  }
}

}  // namespace zanthe
