#include "legacy/engine/QLAccuracyRequirement.hpp"

#include <algorithm>
#include <cmath>

namespace zanthe {

std::shared_ptr<QLRequirementToken> QLAccuracyRequirement::requireEnablement() {
  std::lock_guard lock(mutex_);
  return access_.requireEnablement();
}

void QLAccuracyRequirement::releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) {
  std::lock_guard lock(mutex_);
  const bool hadWish = std::erase_if(requestedAccuracies_,
                                     [&](const auto& wish) { return wish.first == token; }) > 0;
  // Switched off first, so a sensor that stops does not move its accuracy on the way.
  access_.releaseRequirement(token);
  if (hadWish) didChangeAccuracyRequests();
}

bool QLAccuracyRequirement::hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const {
  return access_.hasRequirement(token);
}

std::shared_ptr<QLRequirementToken> QLAccuracyRequirement::requireWithAccuracy(double accuracy) {
  std::lock_guard lock(mutex_);
  // The wish moves the target before its enablement token switches the sensor on.
  requestedAccuracies_.emplace_back(nullptr, accuracy);
  didChangeAccuracyRequests();
  requestedAccuracies_.back().first = access_.requireEnablement();
  return requestedAccuracies_.back().first;
}

void QLAccuracyRequirement::updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                                              double accuracy) {
  std::lock_guard lock(mutex_);
  auto wish = std::ranges::find_if(requestedAccuracies_,
                                   [&](const auto& w) { return token && w.first == token; });
  if (wish != requestedAccuracies_.end()) {
    wish->second = accuracy;
  } else if (access_.hasRequirement(token)) {
    requestedAccuracies_.emplace_back(token, accuracy);  // an enablement token gains a wish
  } else {
    return;
  }
  didChangeAccuracyRequests();
}

double QLAccuracyRequirement::requiredAccuracy(
    const std::shared_ptr<QLRequirementToken>& token) const {
  std::lock_guard lock(mutex_);
  auto wish = std::ranges::find_if(requestedAccuracies_,
                                   [&](const auto& w) { return token && w.first == token; });
  return wish != requestedAccuracies_.end() ? wish->second : sensor_.minimumAccuracy();
}

double QLAccuracyRequirement::chosenAccuracy() const {
  std::lock_guard lock(mutex_);
  return chosenLocked();
}

double QLAccuracyRequirement::chosenLocked() const {
  const double finest = sensor_.maximumAccuracy();
  const double coarsest = sensor_.minimumAccuracy();
  double chosen = coarsest;
  for (const auto& [token, accuracy] : requestedAccuracies_) {
    if (!std::isnan(accuracy)) chosen = std::min(chosen, accuracy);
  }
  return std::clamp(chosen, finest, coarsest);
}

void QLAccuracyRequirement::didChangeAccuracyRequests() {
  const double target = chosenLocked();
  if (sensor_.targetAccuracy() != target) sensor_.setTargetAccuracy(target);
}

}  // namespace zanthe
