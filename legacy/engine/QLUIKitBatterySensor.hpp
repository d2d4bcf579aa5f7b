// QLUIKitBatterySensor: the older layer's battery sensor. It keeps the battery's charge, writes
// each new level to the session log ("SDK_Battery_Level, 50.00": the level in percent, -100.00
// while the device does not know it) and then reports it to telemetry (the "batteryLevel" event
// with the log entry type "SDK_Battery_Level", whose level and state are the shared battery's).
//
//   auto token = sensor->access().requireEnablement();   // starts the sensor
//   double charge = sensor->charge();                     // 0...1, negative when unknown
//   sensor->access().releaseRequirement(token);          // stops it once no token is held
//
// Linux tells nobody when a battery's level changes, so while started the sensor reads the level
// at once and then every kPollIntervalSeconds, on its queue, and reports a level only when it
// differs from the last one. It runs while started directly (startSensor) or while a requirement
// token is held. `mutex_` guards the poll timer and the last reported level; `charge_` guards
// itself and is assigned outside `mutex_`, so its observers may read the sensor.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "legacy/engine/QLAbstractSensor.hpp"
#include "legacy/engine/QLPBatterySensor.hpp"
#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "platform/Battery.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class QLUIKitBatterySensor final : public QLAbstractSensor,
                                   public QLEnablementAccess,
                                   public QLPBatterySensor {
 public:
  static constexpr const char* kSensorName = "QLUIKitBatterySensor";
  static constexpr const char* kBatteryLevelTag = "SDK_Battery_Level";
  static constexpr double kPollIntervalSeconds = 60;

  // The process-wide sensor over the shared battery, the system timers and the sensors queue,
  // logging with the installation reference of the shared SDK context.
  static QLUIKitBatterySensor& instance();

  // Hands one telemetry event for a new level; given the log entry type.
  using TelemetryReport = std::function<void(const std::string& logEntryType)>;

  // `timers` must outlive the sensor; `installRef` is asked at each line. Without `report`,
  // levels go to `Events::batteryLevel`.
  QLUIKitBatterySensor(std::shared_ptr<Battery> battery, TimerService& timers,
                       std::shared_ptr<Executor> queue, std::function<std::string()> installRef,
                       TelemetryReport report = nullptr);
  ~QLUIKitBatterySensor() override;

  // Start: reads the level now and then at each interval; stop: no more readings, and the next
  // start reports its first level even when it is the last one reported.
  void startSensor() override;
  void stopSensor() override;

  double charge() const override;
  void setCharge(double charge);
  QLObservableProperty<double>& chargeProperty() override { return charge_; }

  // Reads the level now and reports it when it is new.
  void batteryUpdate();

 private:
  const std::shared_ptr<Battery> battery_;
  TimerService& timers_;
  const std::shared_ptr<Executor> queue_;
  const std::function<std::string()> installRef_;
  const TelemetryReport report_;
  // Reached by the poll timer's blocks, which may already be queued when the sensor stops or
  // goes away; its mutex is held while one runs and while the destructor clears `sensor`.
  struct Life {
    explicit Life(QLUIKitBatterySensor* s) : sensor(s) {}
    std::mutex mutex;
    QLUIKitBatterySensor* sensor;
  };
  const std::shared_ptr<Life> life_ = std::make_shared<Life>(this);
  mutable std::mutex mutex_;  // guards reported_ and observationToken_
  QLObservableProperty<double> charge_{"charge", kUnknownCharge};
  std::optional<double> reported_;
  std::unique_ptr<TimerHandle> observationToken_;
};

}  // namespace zanthe
