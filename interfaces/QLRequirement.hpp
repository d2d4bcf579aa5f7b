// QLRequirement: enablement tokens over one enableable object, which is on while at least one
// token is held and off once the last is given back. Sensors and trackers hand it out as their
// `access`: each party that needs the object running keeps its own token.
//
//   QLRequirement access(sensor);                  // sensor: a QLPEnableable
//   auto token = access.requireEnablement();        // sensor->setEnabled(true)
//   access.releaseRequirement(token);              // sensor->setEnabled(false)
//
// Releasing a token that is not held (again, or from another requirement) does nothing.
// Thread-safe: `mutex_` guards the tokens and is held while the enableable is switched, so
// switches happen in the order of the calls; the enableable must not call back into this
// requirement from setEnabled (it may require or release tokens of other requirements).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "interfaces/QLPEnableable.hpp"
#include "interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLRequirement final : public QLPRequisitionable {
 public:
  // `enableable` must outlive the requirement.
  explicit QLRequirement(QLPEnableable& enableable) : enableable_(enableable) {}

  std::shared_ptr<QLRequirementToken> requireEnablement() override {
    std::lock_guard lock(mutex_);
    auto token = std::make_shared<QLRequirementToken>();
    requisitionTokens_.push_back(token);
    if (requisitionTokens_.size() == 1) enableable_.setEnabled(true);
    return token;
  }

  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override {
    std::lock_guard lock(mutex_);
    if (!token || std::erase(requisitionTokens_, token) == 0) return;
    if (requisitionTokens_.empty()) enableable_.setEnabled(false);
  }

  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override {
    std::lock_guard lock(mutex_);
    return token && std::ranges::find(requisitionTokens_, token) != requisitionTokens_.end();
  }

  std::size_t heldCount() const {
    std::lock_guard lock(mutex_);
    return requisitionTokens_.size();
  }

 private:
  QLPEnableable& enableable_;
  mutable std::mutex mutex_;  // guards requisitionTokens_
  std::vector<std::shared_ptr<QLRequirementToken>> requisitionTokens_;
};

}  // namespace zanthe
