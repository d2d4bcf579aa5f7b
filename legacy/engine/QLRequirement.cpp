/*
 * Keeps the held tokens in a list and switches the enableable only when that list goes from empty
 * to one token or back to empty.
 */
#include "legacy/engine/QLRequirement.hpp"

#include <algorithm>

namespace zanthe {

std::shared_ptr<QLRequirementToken> QLRequirement::requireEnablement() {
  std::lock_guard lock(mutex_);
  auto token = std::make_shared<QLRequirementToken>();
  requisitionTokens_.push_back(token);
  if (requisitionTokens_.size() == 1) enableable_.setEnabled(true);
  return token;
}

void QLRequirement::releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) {
  std::lock_guard lock(mutex_);
  // With A and B held, releasing A leaves the enableable on and releasing B switches it off.
  // Releasing A twice returns here, so it cannot count for B.
  if (!token || std::erase(requisitionTokens_, token) == 0) return;
  if (requisitionTokens_.empty()) enableable_.setEnabled(false);
}

bool QLRequirement::hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const {
  std::lock_guard lock(mutex_);
  return token && std::ranges::find(requisitionTokens_, token) != requisitionTokens_.end();
}

std::size_t QLRequirement::heldCount() const {
  std::lock_guard lock(mutex_);
  return requisitionTokens_.size();
}

}  // namespace zanthe
