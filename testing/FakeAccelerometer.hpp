// FakeAccelerometer: an Accelerometer whose samples the test hands in.
//
//   auto accel = std::make_shared<FakeAccelerometer>();
//   accel->deliver({{0, 0, 1.05}, clock.uptime()});  // posted to the queue given at start
//
// Delivers only while started, to the queue and handler of the last start. Thread-safe (a mutex;
// the queue is called outside it).
#pragma once

#include <mutex>
#include <optional>

#include "platform/Accelerometer.hpp"

namespace zanthe {

class FakeAccelerometer final : public Accelerometer {
 public:
  bool isAccelerometerAvailable() const override { return true; }
  bool isAccelerometerActive() const override;
  double accelerometerUpdateInterval() const override;
  void setAccelerometerUpdateInterval(double seconds) override;
  void startAccelerometerUpdates(std::shared_ptr<Executor> queue, Handler handler) override;
  void stopAccelerometerUpdates() override;

  // False (and nothing delivered) while stopped.
  bool deliver(const AccelerometerData& data);
  bool deliverError(const Error& error);

  int startCount() const;
  int stopCount() const;

 private:
  bool post(std::optional<AccelerometerData> data, std::optional<Error> error);

  mutable std::mutex mutex_;  // guards the fields below
  double interval_ = kDefaultUpdateInterval;
  std::shared_ptr<Executor> queue_;
  Handler handler_;
  int starts_ = 0;
  int stops_ = 0;
};

}  // namespace zanthe
