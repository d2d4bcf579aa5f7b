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
// which take an interval only when started.
//
// Motion: each stored sample is judged by `detectMotion`. A sample whose magnitude differs from
// one g by `accelerationThreshold` or more is motion: `hasMoved` turns true and `isImmobile`
// false at once. Quiet samples start the quiet time (`noMotionDetectedDate`, the clock's time of
// the first of them); once it has lasted `noMotionTimeThreshold` seconds, `isImmobile` turns true.
// The defaults are the signal graph's motion sensor's (0.03 g, 5 s). Starting the sensor resets
// the motion state. `mutex_` serialises starts and stops, `motionMutex_` guards the motion state;
// the observable properties guard themselves and are assigned only when they change (`isImmobile`).
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "legacy/engine/QLAbstractSensor.hpp"
#include "legacy/engine/QLAcceleration.hpp"
#include "legacy/engine/QLFrequencyRequirement.hpp"
#include "legacy/engine/QLPAccelerometerSensor.hpp"
#include "legacy/engine/QLPVariableFrequencySensor.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "interfaces/QLPEnableable.hpp"
#include "platform/Accelerometer.hpp"
#include "platform/Clock.hpp"
#include "platform/Date.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

// Bounds of the accelerometer's sampling interval, seconds.
inline constexpr double QLCoreMotionAccelerometer_MinimumInterval = 0.01;
inline constexpr double QLCoreMotionAccelerometer_MaximumInterval = 5.0;

class QLCMAccelerometerSensor final : public QLAbstractSensor,
                                      public QLPVariableFrequencySensor,
                                      public QLPAccelerometerSensor {
 public:
  static constexpr const char* kSensorName = "QLCMAccelerometerSensor";
  static constexpr const char* kStartingMessage = "Starting CoreMotion updates...";
  static constexpr const char* kStoppedMessage = "...CoreMotion updates stopped.";

  // The process-wide sensor over this machine's accelerometer and the sensors queue.
  static QLCMAccelerometerSensor& instance();

  // `clock` must outlive the sensor.
  QLCMAccelerometerSensor(std::shared_ptr<Accelerometer> motionManager,
                          std::shared_ptr<Executor> sensorsQueue,
                          const Clock& clock = Clock::system());
  ~QLCMAccelerometerSensor() override;

  // The frequency requirement; its plain enablement tokens count as well as its interval ones.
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

  // A start while sampling starts the updates again (a new interval takes effect so).
  void startSensor() override;
  void stopSensor() override;

  // Observable under "acceleration"; empty until the first sample.
  QLObservableProperty<std::optional<QLAcceleration>>& acceleration() override {
    return acceleration_;
  }
  void setAcceleration(const QLAcceleration& acceleration) { acceleration_.set(acceleration); }

  // Judges the latest sample at the clock's present time.
  void detectMotion();
  // Forgets the motion seen so far: not moved, not immobile, no quiet time.
  void resetMotionState();
  bool hasMoved() const;
  std::optional<Date> noMotionDetectedDate() const;
  // Observable under "isImmobile".
  QLObservableProperty<bool>& isImmobile() { return isImmobile_; }
  void setIsImmobile(bool immobile);
  double accelerationThreshold() const;
  void setAccelerationThreshold(double g);
  double noMotionTimeThreshold() const;
  void setNoMotionTimeThreshold(double seconds);

 private:
  const std::shared_ptr<Accelerometer> motionManager_;
  const std::shared_ptr<Executor> sensorsQueue_;
  const Clock& clock_;
  // Recursive: a new interval restarts the updates under it.
  mutable std::recursive_mutex mutex_;  // held while updates start and stop
  QLObservableProperty<double> targetInterval_{"targetInterval",
                                               QLCoreMotionAccelerometer_MaximumInterval};
  QLObservableProperty<std::optional<QLAcceleration>> acceleration_{"acceleration"};
  mutable std::mutex motionMutex_;  // guards the four fields below
  std::optional<Date> noMotionDetectedDate_;
  bool hasMoved_ = false;
  double accelerationThreshold_;
  double noMotionTimeThreshold_;
  QLObservableProperty<bool> isImmobile_{"isImmobile", false};
  QLFrequencyRequirement access_{*this, *this};
};

}  // namespace zanthe
