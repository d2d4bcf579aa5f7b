#include "legacy/engine/QLCMAccelerometerSensor.hpp"

#include <cmath>

#include "core/logging/QLLogMsg.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/engine/QLBackgroundSafeTask.hpp"
#include "signal_processing/sensors/MotionSensor.hpp"

namespace zanthe {

namespace {

void logLine(const char* function, const char* message) {
  if (auto log = QLLogMsg::sharedLogMsg()) log->output(0, function, __LINE__, message);
}

}  // namespace

QLCMAccelerometerSensor& QLCMAccelerometerSensor::instance() {
  static QLCMAccelerometerSensor sensor(Accelerometer::create(), QLSensorsQueue::sharedQueue());
  return sensor;
}

QLCMAccelerometerSensor::QLCMAccelerometerSensor(std::shared_ptr<Accelerometer> motionManager,
                                                 std::shared_ptr<Executor> sensorsQueue,
                                                 const Clock& clock)
    : QLAbstractSensor(kSensorName),
      motionManager_(std::move(motionManager)),
      sensorsQueue_(std::move(sensorsQueue)),
      clock_(clock),
      accelerationThreshold_(QLMotionSensor_DefaultAccelerationThreshold),
      noMotionTimeThreshold_(QLMotionSensor_DefaultNoMotionTimeThreshold) {
  motionManager_->setAccelerometerUpdateInterval(targetInterval_.get());
}

QLCMAccelerometerSensor::~QLCMAccelerometerSensor() {
  stopSensor();
}

void QLCMAccelerometerSensor::setTargetInterval(double seconds) {
  std::lock_guard lock(mutex_);
  motionManager_->setAccelerometerUpdateInterval(seconds);
  if (enabled()) {
    // The interval takes effect at a start; the handler and queue stay the same.
    motionManager_->stopAccelerometerUpdates();
    startSensor();
  }
  targetInterval_.set(seconds);
}

void QLCMAccelerometerSensor::startSensor() {
  std::lock_guard lock(mutex_);
  if (switchEnabled(true)) resetMotionState();  // a restart for a new interval keeps what it saw
  logLine("startSensor", kStartingMessage);
  auto queue = sensorsQueue_;
  motionManager_->startAccelerometerUpdates(
      queue, [this, queue](const std::optional<AccelerometerData>& data,
                           const std::optional<Error>& error) {
        // A failed read carries no sample worth keeping.
        if (error || !data) return;
        const auto sample = QLAcceleration::fromAcceleration(data->acceleration);
        QLDispatchBackgroundSafeTaskWithQueue(
            [this, sample] {
              setAcceleration(sample);
              detectMotion();
            },
            queue);
      });
}

void QLCMAccelerometerSensor::stopSensor() {
  std::lock_guard lock(mutex_);
  if (!switchEnabled(false)) return;
  motionManager_->stopAccelerometerUpdates();
  logLine("stopSensor", kStoppedMessage);
}

void QLCMAccelerometerSensor::detectMotion() {
  const auto sample = acceleration_.get();
  if (!sample || !std::isfinite(sample->scalar())) return;  // nothing to judge
  const Date now = clock_.now();
  bool immobile = false;
  {
    std::lock_guard lock(motionMutex_);
    if (std::abs(sample->scalar() - 1.0) >= accelerationThreshold_) {
      hasMoved_ = true;
      noMotionDetectedDate_.reset();
    } else {
      if (!noMotionDetectedDate_) noMotionDetectedDate_ = now;
      immobile = now.timeIntervalSince(*noMotionDetectedDate_) >= noMotionTimeThreshold_;
    }
  }
  setIsImmobile(immobile);
}

void QLCMAccelerometerSensor::resetMotionState() {
  {
    std::lock_guard lock(motionMutex_);
    hasMoved_ = false;
    noMotionDetectedDate_.reset();
  }
  setIsImmobile(false);
}

bool QLCMAccelerometerSensor::hasMoved() const {
  std::lock_guard lock(motionMutex_);
  return hasMoved_;
}

std::optional<Date> QLCMAccelerometerSensor::noMotionDetectedDate() const {
  std::lock_guard lock(motionMutex_);
  return noMotionDetectedDate_;
}

void QLCMAccelerometerSensor::setIsImmobile(bool immobile) {
  if (isImmobile_.get() != immobile) isImmobile_.set(immobile);
}

double QLCMAccelerometerSensor::accelerationThreshold() const {
  std::lock_guard lock(motionMutex_);
  return accelerationThreshold_;
}

void QLCMAccelerometerSensor::setAccelerationThreshold(double g) {
  std::lock_guard lock(motionMutex_);
  accelerationThreshold_ = g;
}

double QLCMAccelerometerSensor::noMotionTimeThreshold() const {
  std::lock_guard lock(motionMutex_);
  return noMotionTimeThreshold_;
}

void QLCMAccelerometerSensor::setNoMotionTimeThreshold(double seconds) {
  std::lock_guard lock(motionMutex_);
  noMotionTimeThreshold_ = seconds;
}

}  // namespace zanthe
