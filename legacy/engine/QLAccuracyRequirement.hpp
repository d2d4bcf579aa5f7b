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
// runs while any token (with or without a wish) is held. The rules and the locking are those of
// QLWishRequirement; the sensor must not call back into this requirement from
// setTargetAccuracy or setEnabled.
//
// `requiredAccuracy` answers the coarsest bound for a token that holds no wish or is not held.
#pragma once

#include <memory>

#include "legacy/engine/QLWishRequirement.hpp"
#include "interfaces/QLPEnableable.hpp"
#include "interfaces/QLPVariableAccuracySensor.hpp"

namespace zanthe {

class QLAccuracyRequirement final : public QLPRequisitionableToAccuracy {
 public:
  // Both must outlive the requirement (usually they are the sensor that owns it).
  QLAccuracyRequirement(QLPVariableAccuracySensor& sensor, QLPEnableable& enableable)
      : target_(sensor), wishes_(target_, enableable) {}

  std::shared_ptr<QLRequirementToken> requireEnablement() override {
    return wishes_.requireEnablement();
  }
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override {
    wishes_.releaseRequirement(token);
  }
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override {
    return wishes_.hasRequirement(token);
  }
  std::shared_ptr<QLRequirementToken> requireWithAccuracy(double accuracy) override {
    return wishes_.require(accuracy);
  }
  void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                         double accuracy) override {
    wishes_.update(token, accuracy);
  }
  double requiredAccuracy(const std::shared_ptr<QLRequirementToken>& token) const override {
    return wishes_.wish(token);
  }

  // The target the recorded wishes give; what the sensor is told after every change.
  double chosenAccuracy() const { return wishes_.chosen(); }

 private:
  struct Target final : QLWishTarget {
    explicit Target(QLPVariableAccuracySensor& s) : sensor(s) {}
    double finest() const override { return sensor.maximumAccuracy(); }
    double coarsest() const override { return sensor.minimumAccuracy(); }
    double current() const override { return sensor.targetAccuracy(); }
    void setCurrent(double value) override { sensor.setTargetAccuracy(value); }
    QLPVariableAccuracySensor& sensor;
  };

  Target target_;
  QLWishRequirement wishes_;
};

}  // namespace zanthe
