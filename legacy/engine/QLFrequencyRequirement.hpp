// QLFrequencyRequirement: the sampling-interval wishes of everybody who needs a variable-frequency
// sensor, one token per wish. The sensor samples at the shortest wished interval clamped to its
// minimumInterval and maximumInterval, at its maximumInterval with no wish, and runs while any
// token is held (the rules and locking of QLWishRequirement).
//
//   QLFrequencyRequirement access(sensor, sensor);
//   auto token = access.requireWithInterval(0.1);
#pragma once

#include <memory>

#include "legacy/engine/QLPVariableFrequencySensor.hpp"
#include "legacy/engine/QLWishRequirement.hpp"
#include "interfaces/QLPEnableable.hpp"

namespace zanthe {

class QLFrequencyRequirement final : public QLPRequisitionableToFrequency {
 public:
  // Both must outlive the requirement (usually they are the sensor that owns it).
  QLFrequencyRequirement(QLPVariableFrequencySensor& sensor, QLPEnableable& enableable)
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
  std::shared_ptr<QLRequirementToken> requireWithInterval(double seconds) override {
    return wishes_.require(seconds);
  }
  void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                         double seconds) override {
    wishes_.update(token, seconds);
  }
  double requiredInterval(const std::shared_ptr<QLRequirementToken>& token) const override {
    return wishes_.wish(token);
  }
  double chosenInterval() const { return wishes_.chosen(); }

 private:
  struct Target final : QLWishTarget {
    explicit Target(QLPVariableFrequencySensor& s) : sensor(s) {}
    double finest() const override { return sensor.minimumInterval(); }
    double coarsest() const override { return sensor.maximumInterval(); }
    double current() const override { return sensor.targetInterval(); }
    void setCurrent(double value) override { sensor.setTargetInterval(value); }
    QLPVariableFrequencySensor& sensor;
  };

  Target target_;
  QLWishRequirement wishes_;
};

}  // namespace zanthe
