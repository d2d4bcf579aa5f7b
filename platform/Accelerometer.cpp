/*
 * Reads an accelerometer through the text attributes of Linux industrial I/O and delivers samples
 * in g. The device directory is looked up once, at creation, so a sensor that appears later is not
 * noticed. A start schedules a timer whose callback holds a weak reference and the generation
 * number of that start. Every start and stop raises the generation, so a tick that begins
 * afterwards finds itself outdated and delivers nothing. The handler runs without the mutex held,
 * so it may itself call start or stop.
 */
#include "platform/Accelerometer.hpp"

#include <filesystem>
#include <fstream>
#include <locale>
#include <mutex>

namespace zanthe {
namespace {

constexpr double kStandardGravity = 9.80665;  // m/s² per g

// Kernel attributes are written in the POSIX form, whatever locale the host process runs in.
std::optional<double> readNumber(const std::filesystem::path& file) {
  // A file that cannot be opened and one that holds no number both fail the extraction and answer
  // nullopt.
  std::ifstream in(file);
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

// The first device directory that has all three raw axes, if any.
std::optional<std::filesystem::path> findDevice(const std::string& root) {
  // With an error code, a missing root yields an empty iteration instead of an exception, so the
  // machine simply counts as having no device.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const auto& dir = entry.path();
    if (std::filesystem::exists(dir / "in_accel_x_raw", ec) &&
        std::filesystem::exists(dir / "in_accel_y_raw", ec) &&
        std::filesystem::exists(dir / "in_accel_z_raw", ec)) {
      return dir;
    }
  }
  return std::nullopt;
}

// Has to be owned by a shared_ptr: otherwise weak_from_this is empty and every tick returns early.
class IioAccelerometer final : public Accelerometer,
                               public std::enable_shared_from_this<IioAccelerometer> {
 public:
  IioAccelerometer(std::optional<std::filesystem::path> device, TimerService& timers,
                   const Clock& clock)
      : device_(std::move(device)), timers_(timers), clock_(clock) {}

  bool isAccelerometerAvailable() const override { return device_.has_value(); }
  bool isAccelerometerActive() const override {
    std::lock_guard lock(mutex_);
    return timer_ != nullptr;
  }
  double accelerometerUpdateInterval() const override {
    std::lock_guard lock(mutex_);
    return interval_;
  }
  void setAccelerometerUpdateInterval(double seconds) override {
    std::lock_guard lock(mutex_);
    // Zero and negative values are ignored and keep the earlier interval. A running timer keeps
    // the interval it was scheduled with.
    if (seconds > 0) interval_ = seconds;
  }

  void startAccelerometerUpdates(std::shared_ptr<Executor> queue, Handler handler) override {
    // Declared before the lock so that it is destroyed after the mutex is released. Destroying the
    // old timer under the mutex could deadlock if that waits for a tick that is itself waiting in
    // isCurrent.
    std::unique_ptr<TimerHandle> previous;
    std::lock_guard lock(mutex_);
    previous = std::move(timer_);
    ++generation_;
    // The earlier timer is already detached here, so without a device the object stays inactive
    // and the handler is never called.
    if (!device_) return;
    std::weak_ptr<IioAccelerometer> weak = weak_from_this();
    const auto generation = generation_;
    // Scheduled with the mutex held, so a very early tick on another thread waits in isCurrent
    // until timer_ is set.
    timer_ = timers_.schedule(interval_, interval_, std::move(queue),
                              [weak, generation, handler = std::move(handler)] {
                                // Keeps the object alive for the whole sample, even if its last
                                // owner lets go meanwhile.
                                auto self = weak.lock();
                                if (!self || !self->isCurrent(generation)) return;
                                self->deliverSample(handler);
                              });
  }

  void stopAccelerometerUpdates() override {
    std::unique_ptr<TimerHandle> previous;
    {
      // The inner scope ends the lock before previous is destroyed, for the same reason as in
      // start.
      std::lock_guard lock(mutex_);
      previous = std::move(timer_);
      ++generation_;
    }
  }

 private:
  bool isCurrent(std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    return generation == generation_;
  }

  void deliverSample(const Handler& handler) const {
    // Safe to dereference because a timer is scheduled only when there is a device, and device_
    // never changes.
    const auto& dir = *device_;
    auto scale = readNumber(dir / "in_accel_scale");
    auto x = readNumber(dir / "in_accel_x_raw");
    auto y = readNumber(dir / "in_accel_y_raw");
    auto z = readNumber(dir / "in_accel_z_raw");
    // One unreadable axis fails the whole sample, but the timer goes on and the next tick tries
    // again.
    if (!x || !y || !z) {
      handler(std::nullopt, Error{kErrorDomain, 1, "accelerometer sample could not be read"});
      return;
    }
    // A missing scale counts as 1, taking raw values as m/s². With a scale of 0.00980665, a raw
    // value of 1000 becomes 1 g.
    const double perUnit = scale.value_or(1.0) / kStandardGravity;
    handler(AccelerometerData{{*x * perUnit, *y * perUnit, *z * perUnit}, clock_.uptime()},
            std::nullopt);
  }

  const std::optional<std::filesystem::path> device_;
  TimerService& timers_;
  const Clock& clock_;
  mutable std::mutex mutex_;  // guards the fields below
  double interval_ = kDefaultUpdateInterval;
  std::uint64_t generation_ = 0;  // bumped by every start and stop; stale ticks see a new one
  std::unique_ptr<TimerHandle> timer_;
};

}  // namespace

std::shared_ptr<Accelerometer> Accelerometer::create(std::string iioRoot, TimerService& timers,
                                                     const Clock& clock) {
  return std::make_shared<IioAccelerometer>(findDevice(iioRoot), timers, clock);
}

}  // namespace zanthe
