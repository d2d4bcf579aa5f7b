// QLAccuracyRequirement: the accuracy wishes of everybody who needs the location sensor, one
// token per wish, and the sensor's target accuracy chosen from them.
//
//   QLAccuracyRequirement access(sensor, sensor);   // the sensor, and what switches it on
//   auto token = access.requireWithAccuracy(100);   // on, target 100 m
//   access.updateRequirement(token, 10);            // target 10 m
//   access.releaseRequirement(token);               // off
//
// The target is the finest wish (the smallest number of metres) clamped to the sensor's bounds,
// its maximumAccuracy (finest) and minimumAccuracy (coarsest): a wish for the best possible
// (a negative accuracy) asks for the finest bound. A token without a wish, or a wish that is not
// a number, adds no accuracy; with no wish at all the target is the coarsest bound. The target
// is set before the sensor is switched on, so it starts at the accuracy asked for. The sensor
// runs while any token (with or without a wish) is held.
//
// `requiredAccuracy` answers the coarsest bound for a token that holds no wish or is not held.
// Thread-safe: `mutex_` guards the wishes and is held while the sensor is told its target; the
// sensor must not call back into this requirement from setTargetAccuracy or setEnabled.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "legacy/engine/QLPEnableable.hpp"
#include "legacy/engine/QLPVariableAccuracySensor.hpp"
#include "legacy/engine/QLRequirement.hpp"

namespace zanthe {

class QLAccuracyRequirement final : public QLPRequisitionableToAccuracy {
 public:
  // Both must outlive the requirement (usually they are the sensor that owns it).
  QLAccuracyRequirement(QLPVariableAccuracySensor& sensor, QLPEnableable& enableable)
      : access_(enableable), sensor_(sensor) {}

  std::shared_ptr<QLRequirementToken> requireEnablement() override;
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override;
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override;

  std::shared_ptr<QLRequirementToken> requireWithAccuracy(double accuracy) override;
  void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                         double accuracy) override;
  double requiredAccuracy(const std::shared_ptr<QLRequirementToken>& token) const override;

  // The target the recorded wishes give; what the sensor is told after every change.
  double chosenAccuracy() const;

 private:
  double chosenLocked() const;
  void didChangeAccuracyRequests();

  QLRequirement access_;
  QLPVariableAccuracySensor& sensor_;
  mutable std::mutex mutex_;  // guards requestedAccuracies_; taken before access_'s own lock
  std::vector<std::pair<std::shared_ptr<QLRequirementToken>, double>> requestedAccuracies_;
};

}  // namespace zanthe
