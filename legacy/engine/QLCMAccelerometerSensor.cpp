#include "legacy/engine/QLCMAccelerometerSensor.hpp"

#include "legacy/engine/QLBackgroundSafeTask.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "core/logging/QLLogMsg.hpp"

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
                                                 std::shared_ptr<Executor> sensorsQueue)
    : motionManager_(std::move(motionManager)), sensorsQueue_(std::move(sensorsQueue)) {
  motionManager_->setAccelerometerUpdateInterval(targetInterval_.get());
}

QLCMAccelerometerSensor::~QLCMAccelerometerSensor() {
  stopSensor();
}

void QLCMAccelerometerSensor::setTargetInterval(double seconds) {
  std::lock_guard lock(mutex_);
  motionManager_->setAccelerometerUpdateInterval(seconds);
  if (enabled_) {
    // The interval takes effect at a start; the handler and queue stay the same.
    motionManager_->stopAccelerometerUpdates();
    startSensor();
  }
  targetInterval_.set(seconds);
}

bool QLCMAccelerometerSensor::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLCMAccelerometerSensor::setEnabled(bool enabled) {
  if (enabled) {
    startSensor();
  } else {
    stopSensor();
  }
}

void QLCMAccelerometerSensor::startSensor() {
  std::lock_guard lock(mutex_);
  enabled_ = true;
  logLine("startSensor", kStartingMessage);
  auto queue = sensorsQueue_;
  motionManager_->startAccelerometerUpdates(
      queue, [this, queue](const std::optional<AccelerometerData>& data,
                           const std::optional<Error>& error) {
        // A failed read carries no sample worth keeping.
        if (error || !data) return;
        const auto sample = QLAcceleration::fromAcceleration(data->acceleration);
        QLDispatchBackgroundSafeTaskWithQueue([this, sample] { setAcceleration(sample); }, queue);
      });
}

void QLCMAccelerometerSensor::stopSensor() {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  enabled_ = false;
  motionManager_->stopAccelerometerUpdates();
  logLine("stopSensor", kStoppedMessage);
}

}  // namespace zanthe
