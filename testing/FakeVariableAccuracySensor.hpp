// FakeVariableAccuracySensor: a QLPVariableAccuracySensor that records every message it gets,
// in order, as text ("requireWithAccuracy 3000.0", "updateRequirement 10", "releaseRequirement",
// "startLocationSensor", ...).
//
//   auto sensor = std::make_shared<FakeVariableAccuracySensor>();
//   EXPECT_THAT(sensor->messages(), ElementsAre("requireWithAccuracy 3000.0"));
//
// `setRefusesRequirements(true)` makes `requireWithAccuracy` answer null. Thread-safe (a mutex).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/QLPVariableAccuracySensor.hpp"

namespace zanthe {

class FakeVariableAccuracySensor final : public QLPVariableAccuracySensor {
 public:
  std::shared_ptr<QLRequirementToken> requireEnablement() override;
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override;
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override;
  std::shared_ptr<QLRequirementToken> requireWithAccuracy(double accuracy) override;
  void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                         double accuracy) override;
  double requiredAccuracy(const std::shared_ptr<QLRequirementToken>& token) const override;

  double minimumAccuracy() const override { return QLCoreLocation_MinimumAccuracy; }
  double maximumAccuracy() const override { return QLCoreLocation_MaximumAccuracy; }
  double targetAccuracy() const override;
  void setTargetAccuracy(double accuracy) override;

  void startLocationSensor() override { record("startLocationSensor"); }
  void startLocationSensorOnMainThread() override { record("startLocationSensorOnMainThread"); }
  void stopLocationSensor() override { record("stopLocationSensor"); }

  void setRefusesRequirements(bool refuses);
  std::vector<std::string> messages() const;
  void clearMessages();
  // Tokens handed out and not released.
  std::size_t heldTokenCount() const;

 private:
  struct Token;
  void record(std::string message);

  mutable std::mutex mutex_;  // guards the fields below
  std::vector<std::string> messages_;
  std::vector<std::shared_ptr<QLRequirementToken>> held_;
  double target_ = QLCoreLocation_MinimumAccuracy;
  bool refuses_ = false;
};

}  // namespace zanthe
