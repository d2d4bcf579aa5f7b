#include "legacy/rules/tracking/QLTrackerEnablement.hpp"

#include <utility>

namespace zanthe {

QLTrackerEnablement::QLTrackerEnablement(std::vector<std::shared_ptr<QLPRequisitionable>> sensors)
    : sensors_(std::move(sensors)), tokens_(sensors_.size()) {}

QLTrackerEnablement::~QLTrackerEnablement() {
  std::lock_guard lock(mutex_);
  releaseLocked();
}

bool QLTrackerEnablement::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLTrackerEnablement::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    releaseLocked();
    return;
  }
  for (std::size_t i = 0; i < sensors_.size(); ++i) {
    if (sensors_[i]) QLRefreshRequirement(*sensors_[i], tokens_[i], true);
  }
}

void QLTrackerEnablement::renew(std::size_t index) {
  std::lock_guard lock(mutex_);
  if (!enabled_ || index >= sensors_.size() || !sensors_[index]) return;
  sensors_[index]->releaseRequirement(std::exchange(tokens_[index], nullptr));
  tokens_[index] = sensors_[index]->requireEnablement();
}

std::shared_ptr<QLRequirementToken> QLTrackerEnablement::token(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < tokens_.size() ? tokens_[index] : nullptr;
}

void QLTrackerEnablement::releaseLocked() {
  for (std::size_t i = 0; i < sensors_.size(); ++i) {
    if (sensors_[i]) QLRefreshRequirement(*sensors_[i], tokens_[i], false);
  }
}

}  // namespace zanthe
