// QLRequirement: enablement tokens over one enableable object, which is on while at least one
// token is held and off once the last is given back.
//
//   QLRequirement access(sensor);                  // sensor: a QLPEnableable
//   auto token = access.requireEnablement();        // sensor->setEnabled(true)
//   access.releaseRequirement(token);              // sensor->setEnabled(false)
//
// Releasing a token that is not held (again, or from another requirement) does nothing.
// Thread-safe: `mutex_` guards the tokens and is held while the enableable is switched, so
// switches happen in the order of the calls; the enableable must not call back into this
// requirement from setEnabled.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "legacy/engine/QLPEnableable.hpp"
#include "legacy/interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLRequirement final : public QLPRequisitionable {
 public:
  // `enableable` must outlive the requirement.
  explicit QLRequirement(QLPEnableable& enableable) : enableable_(enableable) {}

  std::shared_ptr<QLRequirementToken> requireEnablement() override;
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override;
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override;

  std::size_t heldCount() const;

 private:
  QLPEnableable& enableable_;
  mutable std::mutex mutex_;  // guards requisitionTokens_
  std::vector<std::shared_ptr<QLRequirementToken>> requisitionTokens_;
};

}  // namespace zanthe
