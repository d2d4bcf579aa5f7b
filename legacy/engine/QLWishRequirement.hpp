// QLWishRequirement: the shared core of the accuracy and the frequency requirements: tokens that
// each carry a wish (a number where smaller is finer: metres, seconds) and the target chosen from
// them.
//
//   QLWishRequirement wishes(target, enableable);
//   auto token = wishes.require(100);   // target 100, then switched on
//
// The target is the finest wish clamped to the target's bounds; a token without a wish, or a wish
// that is not a number, adds nothing; with no wish the target is the coarsest bound. The target
// is moved before the first token switches the enableable on, and the enableable runs while any
// token is held. `wish` answers the coarsest bound for a token that holds none or is not held.
// Thread-safe: `mutex_` guards the wishes and is held while the target is moved and the
// enableable switched; neither may call back into this requirement from those calls.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "interfaces/QLPEnableable.hpp"
#include "interfaces/QLRequirement.hpp"

namespace zanthe {

class QLWishTarget {
 public:
  virtual ~QLWishTarget() = default;
  virtual double finest() const = 0;    // the smallest number the target takes
  virtual double coarsest() const = 0;  // the largest
  virtual double current() const = 0;
  virtual void setCurrent(double value) = 0;
};

class QLWishRequirement {
 public:
  // Both must outlive the requirement.
  QLWishRequirement(QLWishTarget& target, QLPEnableable& enableable)
      : access_(enableable), target_(target) {}

  std::shared_ptr<QLRequirementToken> requireEnablement();
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token);
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const;
  std::shared_ptr<QLRequirementToken> require(double wish);
  // A held token without a wish gains one; a token not held is ignored.
  void update(const std::shared_ptr<QLRequirementToken>& token, double wish);
  double wish(const std::shared_ptr<QLRequirementToken>& token) const;
  double chosen() const;

 private:
  double chosenLocked() const;
  void didChangeRequests();

  QLRequirement access_;
  QLWishTarget& target_;
  mutable std::mutex mutex_;  // guards wishes_; taken before access_'s own lock
  std::vector<std::pair<std::shared_ptr<QLRequirementToken>, double>> wishes_;
};

}  // namespace zanthe
