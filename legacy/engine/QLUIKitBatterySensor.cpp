/*
 * Polls the battery level on a timer, keeps it in an observable property, and writes a session log
 * line and a telemetry report for each new level. Ticks run on the queue and reach the sensor
 * through the shared `Life` block, so one that outlives the sensor finds a null pointer.
 */
#include "legacy/engine/QLUIKitBatterySensor.hpp"

#include <fmt/format.h>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "telemetry/Events.hpp"

namespace zanthe {

QLUIKitBatterySensor& QLUIKitBatterySensor::instance() {
  static QLUIKitBatterySensor sensor(
      Battery::shared(), TimerService::system(), QLSensorsQueue::sharedQueue(),
      [] { return ZantheSDKContext::shared()->installRef().toString(); });
  return sensor;
}

QLUIKitBatterySensor::QLUIKitBatterySensor(std::shared_ptr<Battery> battery, TimerService& timers,
                                           std::shared_ptr<Executor> queue,
                                           std::function<std::string()> installRef,
                                           TelemetryReport report)
    : QLAbstractSensor(kSensorName),
      battery_(std::move(battery)),
      timers_(timers),
      queue_(std::move(queue)),
      installRef_(std::move(installRef)),
      report_(report ? std::move(report) : [](const std::string& logEntryType) {
        Events::batteryLevel(logEntryType);
      }) {}

QLUIKitBatterySensor::~QLUIKitBatterySensor() {
  // Once the timer is cancelled, taking the life mutex waits for a tick that is still reading;
  // clearing the pointer then turns any later tick into a no-op.
  stopSensor();
  std::lock_guard lock(life_->mutex);
  life_->sensor = nullptr;
}

void QLUIKitBatterySensor::startSensor() {
  std::lock_guard lock(mutex_);
  if (!switchEnabled(true)) return;
  // The first reading comes at once, then one per interval. A tick queued before a stop finds
  // the sensor stopped and reads nothing.
  observationToken_ = timers_.schedule(0, kPollIntervalSeconds, queue_, [life = life_] {
    std::lock_guard lock(life->mutex);
    if (life->sensor && life->sensor->enabled()) life->sensor->batteryUpdate();
  });
}

void QLUIKitBatterySensor::stopSensor() {
  std::unique_ptr<TimerHandle> token;
  {
    std::lock_guard lock(mutex_);
    switchEnabled(false);
    token = std::move(observationToken_);
    reported_.reset();
  }
  // Cancelled after the lock is dropped, because a running tick takes `mutex_` in batteryUpdate.
  if (token) token->cancel();
}

double QLUIKitBatterySensor::charge() const {
  return charge_.get();
}

void QLUIKitBatterySensor::setCharge(double charge) {
  charge_.set(charge);
}

void QLUIKitBatterySensor::batteryUpdate() {
  const double level = static_cast<double>(battery_->level());
  // Observers hear a reading only when it changes the charge (every poll reads it again).
  if (charge_.get() != level) charge_.set(level);
  {
    std::lock_guard lock(mutex_);
    // Compared with `reported_`, not with the charge, so a level placed by setCharge does not
    // count as reported. After 0.5, another 0.5 returns here, while 0.49 goes on and is logged as
    // 49.00. Recording it under the lock lets just one of two concurrent readings of the same
    // level log it.
    if (reported_ == level) return;
    reported_ = level;
  }
  QLSessionLogger::logData(fmt::format("{}, {:.2f}", kBatteryLevelTag, level * 100.0),
                           QLSessionLogger::kSDKLogSuffix, installRef_(), true);
  report_(kBatteryLevelTag);
}

}  // namespace zanthe
