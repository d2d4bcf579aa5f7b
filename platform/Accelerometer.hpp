// Accelerometer: the device's accelerometer, sampled at a chosen interval and delivered to a
// queue. Accelerations are in units of g; a device at rest reads a vector of length about 1.
//
//   auto accel = Accelerometer::create();  accel->setAccelerometerUpdateInterval(0.1);
//   accel->startAccelerometerUpdates(queue, [](const auto& data, const auto& error) { ... });
//
// The Linux form reads the first industrial-I/O accelerometer ("in_accel_{x,y,z}_raw" and the
// scale in m/s² per unit under /sys/bus/iio/devices) once per interval on a timer service; a
// machine without one is unavailable and never delivers. A sample that cannot be read is delivered
// as an error. Fake in testing/. Every member may be called from any thread; the handler runs only
// on the queue it was started with, never after `stopAccelerometerUpdates` has returned on that
// queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

struct Acceleration {
  double x = 0, y = 0, z = 0;  // g

  bool operator==(const Acceleration&) const = default;
};

struct AccelerometerData {
  Acceleration acceleration;
  // When the sample was taken, in seconds of the system clock's uptime (Clock::uptime).
  double timestamp = 0;

  bool operator==(const AccelerometerData&) const = default;
};

class Accelerometer {
 public:
  // Exactly one of the two is present.
  using Handler =
      std::function<void(const std::optional<AccelerometerData>&, const std::optional<Error>&)>;

  static constexpr const char* kErrorDomain = "Accelerometer";
  static constexpr double kDefaultUpdateInterval = 0.01;

  virtual ~Accelerometer() = default;

  virtual bool isAccelerometerAvailable() const = 0;
  virtual bool isAccelerometerActive() const = 0;
  virtual double accelerometerUpdateInterval() const = 0;
  // Takes effect at the next start. REQUIRES: seconds > 0.
  virtual void setAccelerometerUpdateInterval(double seconds) = 0;
  // Replaces any earlier handler and queue. REQUIRES: queue and handler set.
  virtual void startAccelerometerUpdates(std::shared_ptr<Executor> queue, Handler handler) = 0;
  virtual void stopAccelerometerUpdates() = 0;

  // A new accelerometer of this machine. `iioRoot` is where to look for devices; samples are
  // read on `timers` and stamped with `clock`'s uptime. REQUIRES: both outlive the result.
  static std::shared_ptr<Accelerometer> create(std::string iioRoot = "/sys/bus/iio/devices",
                                               TimerService& timers = TimerService::system(),
                                               const Clock& clock = Clock::system());
};

}  // namespace zanthe
