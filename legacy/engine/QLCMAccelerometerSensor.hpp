// QLCMAccelerometerSensor: the older layer's accelerometer. It publishes the latest sample
// (`acceleration`, observable) and samples at the interval its frequency requirement (`access`)
// chooses, between QLCoreMotionAccelerometer_MinimumInterval and _MaximumInterval, while a token
// is held.
//
//   auto token = QLCMAccelerometerSensor::instance().requireWithInterval(0.5);
//   QLCMAccelerometerSensor::instance().acceleration().addObserver(false, handler);
//
// Samples arrive on the sensors queue and are stored through a background-safe task; a sample
// delivered with an error is dropped. Changing the interval while sampling restarts the updates,
// which take an interval only when started. `mutex_` guards `enabled_`; the two observable
// properties guard themselves.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "legacy/engine/QLAcceleration.hpp"
#include "legacy/engine/QLFrequencyRequirement.hpp"
#include "legacy/engine/QLPEnableable.hpp"
#include "legacy/engine/QLPVariableFrequencySensor.hpp"
#include "legacy/interfaces/QLObservableProperty.hpp"
#include "platform/Accelerometer.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

// Bounds of the accelerometer's sampling interval, seconds.
inline constexpr double QLCoreMotionAccelerometer_MinimumInterval = 0.01;
inline constexpr double QLCoreMotionAccelerometer_MaximumInterval = 5.0;

class QLCMAccelerometerSensor final : public QLPVariableFrequencySensor, public QLPEnableable {
 public:
  static constexpr const char* kStartingMessage = "Starting CoreMotion updates...";
  static constexpr const char* kStoppedMessage = "...CoreMotion updates stopped.";

  // The process-wide sensor over this machine's accelerometer and the sensors queue.
  static QLCMAccelerometerSensor& instance();

  QLCMAccelerometerSensor(std::shared_ptr<Accelerometer> motionManager,
                          std::shared_ptr<Executor> sensorsQueue);
  ~QLCMAccelerometerSensor() override;

  QLFrequencyRequirement& access() { return access_; }
  std::shared_ptr<QLRequirementToken> requireEnablement() override {
    return access_.requireEnablement();
  }
  void releaseRequirement(const std::shared_ptr<QLRequirementToken>& token) override {
    access_.releaseRequirement(token);
  }
  bool hasRequirement(const std::shared_ptr<QLRequirementToken>& token) const override {
    return access_.hasRequirement(token);
  }
  std::shared_ptr<QLRequirementToken> requireWithInterval(double seconds) override {
    return access_.requireWithInterval(seconds);
  }
  void updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                         double seconds) override {
    access_.updateRequirement(token, seconds);
  }
  double requiredInterval(const std::shared_ptr<QLRequirementToken>& token) const override {
    return access_.requiredInterval(token);
  }

  double minimumInterval() const override { return QLCoreMotionAccelerometer_MinimumInterval; }
  double maximumInterval() const override { return QLCoreMotionAccelerometer_MaximumInterval; }
  double targetInterval() const override { return targetInterval_.get(); }
  void setTargetInterval(double seconds) override;
  // Observable under "targetInterval".
  QLObservableProperty<double>& targetIntervalProperty() { return targetInterval_; }

  bool enabled() const override;
  void setEnabled(bool enabled) override;
  void startSensor();
  void stopSensor();

  // Observable under "acceleration"; empty until the first sample.
  QLObservableProperty<std::optional<QLAcceleration>>& acceleration() { return acceleration_; }
  void setAcceleration(const QLAcceleration& acceleration) { acceleration_.set(acceleration); }

 private:
  const std::shared_ptr<Accelerometer> motionManager_;
  const std::shared_ptr<Executor> sensorsQueue_;
  // Recursive: a new interval restarts the updates under it.
  mutable std::recursive_mutex mutex_;  // guards enabled_; held while updates start and stop
  bool enabled_ = false;
  QLObservableProperty<double> targetInterval_{"targetInterval",
                                               QLCoreMotionAccelerometer_MaximumInterval};
  QLObservableProperty<std::optional<QLAcceleration>> acceleration_{"acceleration"};
  QLFrequencyRequirement access_{*this, *this};
};

}  // namespace zanthe
