// QLCoreLocationSensor: the older layer's location sensor over the platform location manager.
// Who needs positions takes an accuracy token from it (its `access`); the manager then runs, at
// the accuracy the requirement chooses, for as long as a token is held.
//
//   auto sensor = std::make_shared<QLCoreLocationSensor>(manager);
//   auto token = sensor->requireWithAccuracy(100);   // the manager starts, desired 100 m
//   sensor->releaseRequirement(token);              // and stops
//
// Fixes reach it from the delegate bridge (`didUpdateLocations`, on the sensors queue) and are
// published as `location`. Every call to the manager is posted to the main queue (given at
// construction), in call order. `mutex_` guards the sensor's own fields; the requirement guards its
// tokens.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "legacy/engine/QLAccuracyRequirement.hpp"
#include "legacy/engine/QLPVariableAccuracyLocationSensor.hpp"
#include "interfaces/QLPEnableable.hpp"
#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

class QLCoreLocationSensor final : public QLPVariableAccuracyLocationSensor, public QLPEnableable {
 public:
  explicit QLCoreLocationSensor(std::shared_ptr<LocationManager> manager,
                                std::shared_ptr<Executor> mainQueue = MainQueue::shared());

  QLAccuracyRequirement& access() { return access_; }

  std::shared_ptr<QLRequirementToken> requireEnablement() override {
    return access_.requireEnablement();
  }
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override {
    access_.releaseRequirement(token);
  }
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override {
    return access_.hasRequirement(token);
  }
  std::shared_ptr<QLRequirementToken> requireWithAccuracy(double accuracy) override {
    return access_.requireWithAccuracy(accuracy);
  }
  void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                         double accuracy) override {
    access_.updateRequirement(token, accuracy);
  }
  double requiredAccuracy(const std::shared_ptr<QLRequirementToken>& token) const override {
    return access_.requiredAccuracy(token);
  }

  double minimumAccuracy() const override { return QLCoreLocation_MinimumAccuracy; }
  double maximumAccuracy() const override { return QLCoreLocation_MaximumAccuracy; }
  double targetAccuracy() const override;
  // Becomes the manager's desired accuracy.
  void setTargetAccuracy(double accuracy) override;

  bool enabled() const override;
  // Starts or stops the manager's updates.
  void setEnabled(bool enabled) override;

  QLObservableProperty<std::optional<Location>>& location() override { return location_; }
  // The fixes that reached the sensor, oldest first; the last becomes `location`.
  void didUpdateLocations(const std::vector<Location>& locations);

  // Direct starts and stops for periodic polling; they leave `enabled` alone.
  void startLocationSensor() override;
  void startLocationSensorOnMainThread() override { startLocationSensor(); }
  void stopLocationSensor() override;

 private:
  void onMain(std::function<void(LocationManager&)> call);

  const std::shared_ptr<LocationManager> manager_;
  const std::shared_ptr<Executor> mainQueue_;
  mutable std::mutex mutex_;  // guards target_ and enabled_
  double target_ = QLCoreLocation_MinimumAccuracy;
  bool enabled_ = false;
  QLAccuracyRequirement access_{*this, *this};
  QLObservableProperty<std::optional<Location>> location_{kLocationKey};
};

}  // namespace zanthe
