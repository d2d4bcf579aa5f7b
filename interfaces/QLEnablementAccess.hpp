// QLEnablementAccess: the base of an object that others switch on by requirement tokens (a
// sensor, a tracker): it is enabled while any token from its `access` is held. The derived class
// says what enabled means.
//
//   class Sensor final : public QLEnablementAccess {
//     bool enabled() const override;  void setEnabled(bool enabled) override;
//   };
//   auto token = sensor->requireEnablement();   // setEnabled(true)
//   sensor->releaseRequirement(token);          // setEnabled(false)
//
// The tokens and their locking are QLRequirement's: setEnabled runs under its lock and must not
// call back into this object's requirement. QLPEnableable is a virtual base, so a class may take
// its enabled state from another base that is also QLPEnableable (a sensor's shared base) and its
// tokens from here.
#pragma once

#include <memory>

#include "interfaces/QLPEnableable.hpp"
#include "interfaces/QLPRequisitionable.hpp"
#include "interfaces/QLRequirement.hpp"

namespace zanthe {

class QLEnablementAccess : public virtual QLPEnableable, public QLPRequisitionable {
 public:
  QLRequirement& access() { return access_; }

  std::shared_ptr<QLRequirementToken> requireEnablement() final {
    return access_.requireEnablement();
  }
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) final {
    access_.releaseRequirement(token);
  }
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const final {
    return access_.hasRequirement(token);
  }

 private:
  QLRequirement access_{*this};
};

}  // namespace zanthe
