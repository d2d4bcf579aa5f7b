// MotionSensor: tells the signal graph whether the device lies still. While enabled it reads the
// accelerometer; `isImmobile` turns false at once on a sample clearly above one g and true once
// no such sample has come for five seconds.
//
//   auto motion = MotionSensor::create(GraphTiming{.queue = graphQueue});
//   motion->setIsEnabled(true);  // accelerometer on, ten samples a second
//
// Quiet samples fire false again until the five seconds are up, then true once; further quiet
// samples fire nothing. The time of the last motion is kept while the sensor is off, so a sensor
// that was off for longer reports immobility with its first quiet sample. Samples are delivered
// to the graph's serial executor (`timing.queue`), which owns the sensor; without one, to a serial
// queue of the sensor's own. Call `setIsEnabled` on the owning queue.
#pragma once

#include <memory>
#include <string>

#include "core/logging/Logger.hpp"
#include "platform/Accelerometer.hpp"
#include "platform/Date.hpp"
#include "platform/Executor.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/Sensor.hpp"
#include "signal_processing/graph/GraphTiming.hpp"

namespace zanthe {

// Accelerometer sampling interval, seconds.
inline constexpr double QLDefaultAccelerometerUpdateInterval = 0.1;
// Excess over one g, in g, that counts as motion.
inline constexpr double QLMotionSensor_DefaultAccelerationThreshold = 0.03;
// Seconds without motion after which the device counts as immobile.
inline constexpr double QLMotionSensor_DefaultNoMotionTimeThreshold = 5.0;

// The length of the acceleration vector, in g.
double scalar(const Acceleration& acceleration);

class MotionSensor final : public Sensor, public std::enable_shared_from_this<MotionSensor> {
 public:
  static constexpr const char* kName = "motion";
  static constexpr const char* kLogScope = "MotionSensor";
  static constexpr const char* kQueueLabel = "com.qlzanthe.QLZantheSDK.motion";
  static constexpr const char* kStartedLine = "Motion sensor started";
  static constexpr const char* kStoppedLine = "Motion sensor stopped";
  static constexpr const char* kErrorLine = "Error while fetching motion data";

  // `accelerometer` null: the machine's own. Sets its update interval and fires false on
  // `isImmobile`.
  static std::shared_ptr<MotionSensor> create(
      GraphTiming timing = {}, std::shared_ptr<Accelerometer> accelerometer = nullptr);
  ~MotionSensor() override;
  MotionSensor(const MotionSensor&) = delete;
  MotionSensor& operator=(const MotionSensor&) = delete;

  const std::string& name() const override { return name_; }
  bool isEnabled() const override { return isEnabled_; }
  // On starts the accelerometer, off stops it; assigning the current value does nothing.
  void setIsEnabled(bool enabled) override;

  // Keeps its last value; false from construction.
  Signal<bool>& isImmobile() { return isImmobile_; }

  // The rule for one sample taken at `date`.
  void detectMotion(const Acceleration& acceleration, Date date);

  Date lastMotionDetectedAt() const { return lastMotionDetectedAt_; }

  // Use create(); public only for std::make_shared.
  MotionSensor(GraphTiming timing, std::shared_ptr<Accelerometer> accelerometer);

 private:
  void start();
  void stop();
  void handleSample(const std::optional<AccelerometerData>& data,
                    const std::optional<Error>& error);

  const GraphTiming timing_;
  const std::shared_ptr<Accelerometer> coreMotion_;
  std::shared_ptr<Logger> logger_;
  const std::shared_ptr<Executor> operationQueue_;
  const std::string name_ = kName;
  Date lastMotionDetectedAt_;
  Signal<bool> isImmobile_{/*retainLastValue=*/true};
  bool isEnabled_ = false;
};

}  // namespace zanthe
