/*
 * Keeps a list of tokens with their wishes beside an enablement requirement that does the
 * switching. Adding, changing or releasing a wish edits the list under `mutex_` and then
 * recomputes the target, so the target follows the list before the lock is let go.
 */
#include "legacy/engine/QLWishRequirement.hpp"

#include <algorithm>
#include <cmath>

namespace zanthe {

std::shared_ptr<QLRequirementToken> QLWishRequirement::requireEnablement() {
  std::lock_guard lock(mutex_);
  return access_.requireEnablement();
}

void QLWishRequirement::releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) {
  std::lock_guard lock(mutex_);
  // Remembered because a token that holds only enablement has no wish, and its release cannot
  // change the target.
  const bool hadWish =
      std::erase_if(wishes_, [&](const auto& wish) { return wish.first == token; }) > 0;
  // Switched off first, so a sensor that stops does not move its target on the way.
  access_.releaseRequirement(token);
  if (hadWish) didChangeRequests();
}

bool QLWishRequirement::hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const {
  return access_.hasRequirement(token);
}

std::shared_ptr<QLRequirementToken> QLWishRequirement::require(double wish) {
  std::lock_guard lock(mutex_);
  // The wish moves the target before its enablement token switches the sensor on.
  wishes_.emplace_back(nullptr, wish);
  didChangeRequests();
  // Until now the new entry had a null token. The lock hides it from other threads, and the
  // searches in update and wish never match a null token.
  wishes_.back().first = access_.requireEnablement();
  return wishes_.back().first;
}

void QLWishRequirement::update(const std::shared_ptr<QLRequirementToken>& token, double value) {
  std::lock_guard lock(mutex_);
  auto wish =
      std::ranges::find_if(wishes_, [&](const auto& w) { return token && w.first == token; });
  if (wish != wishes_.end()) {
    wish->second = value;
  } else if (access_.hasRequirement(token)) {
    wishes_.emplace_back(token, value);  // an enablement token gains a wish
  } else {
    return;
  }
  didChangeRequests();
}

double QLWishRequirement::wish(const std::shared_ptr<QLRequirementToken>& token) const {
  std::lock_guard lock(mutex_);
  auto wish =
      std::ranges::find_if(wishes_, [&](const auto& w) { return token && w.first == token; });
  return wish != wishes_.end() ? wish->second : target_.coarsest();
}

double QLWishRequirement::chosen() const {
  std::lock_guard lock(mutex_);
  return chosenLocked();
}

// With bounds 10 and 3000, wishes of 100 and 500 choose 100, a wish of 5 is raised to 10, and no
// wish leaves 3000. Callers hold `mutex_`, and the clamp needs finest() to be no larger than
// coarsest().
double QLWishRequirement::chosenLocked() const {
  const double finest = target_.finest();
  const double coarsest = target_.coarsest();
  double chosen = coarsest;
  for (const auto& [token, value] : wishes_) {
    if (!std::isnan(value)) chosen = std::min(chosen, value);
  }
  return std::clamp(chosen, finest, coarsest);
}

void QLWishRequirement::didChangeRequests() {
  const double target = chosenLocked();
  // Adding a wish of 500 beside one of 100 leaves the target at 100, so setCurrent is not called.
  if (target_.current() != target) target_.setCurrent(target);
}

}  // namespace zanthe
