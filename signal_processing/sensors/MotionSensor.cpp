#include "signal_processing/sensors/MotionSensor.hpp"

#include <cmath>
#include <utility>

#include "core/logging/LogFactory.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {

double scalar(const Acceleration& a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

std::shared_ptr<MotionSensor> MotionSensor::create(GraphTiming timing,
                                                   std::shared_ptr<Accelerometer> accelerometer) {
  return std::make_shared<MotionSensor>(std::move(timing), std::move(accelerometer));
}

MotionSensor::MotionSensor(GraphTiming timing, std::shared_ptr<Accelerometer> accelerometer)
    : timing_(std::move(timing)),
      coreMotion_(accelerometer ? std::move(accelerometer) : Accelerometer::create()),
      logger_(LogFactory::create(kLogScope)),
      operationQueue_(timing_.queue ? timing_.queue
                                    : std::shared_ptr<Executor>(SerialQueue::create(kQueueLabel))),
      lastMotionDetectedAt_(timing_.dateGenerator()) {
  coreMotion_->setAccelerometerUpdateInterval(QLDefaultAccelerometerUpdateInterval);
  isImmobile_.fire(false);
}

MotionSensor::~MotionSensor() {
  if (isEnabled_) coreMotion_->stopAccelerometerUpdates();
}

void MotionSensor::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (enabled) {
    start();
  } else {
    stop();
  }
}

void MotionSensor::start() {
  coreMotion_->startAccelerometerUpdates(
      operationQueue_, [weak = weak_from_this()](const auto& data, const auto& error) {
        if (auto self = weak.lock()) self->handleSample(data, error);
      });
  logger_->info(kStartedLine);
}

void MotionSensor::stop() {
  coreMotion_->stopAccelerometerUpdates();
  logger_->info(kStoppedLine);
}

void MotionSensor::handleSample(const std::optional<AccelerometerData>& data,
                                const std::optional<Error>& error) {
  if (error) {
    logger_->warn(kErrorLine, error);
    return;
  }
  if (!data) return;
  // Sample times count from system start; place them on the date generator's time line.
  const Date date =
      timing_.dateGenerator().adding(data->timestamp - timing_.platformClock->uptime());
  detectMotion(data->acceleration, date);
}

void MotionSensor::detectMotion(const Acceleration& acceleration, Date date) {
  const double excess = scalar(acceleration) - 1.0;
  if (QLMotionSensor_DefaultAccelerationThreshold <= excess) {
    lastMotionDetectedAt_ = date;
    isImmobile_.fire(false);
    return;
  }
  if (isImmobile_.lastValue() == true) return;
  const double quiet = timing_.dateGenerator().timeIntervalSince(lastMotionDetectedAt_);
  isImmobile_.fire(QLMotionSensor_DefaultNoMotionTimeThreshold <= quiet);
}

}  // namespace zanthe
