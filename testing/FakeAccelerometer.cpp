/*
 * Simulates a motion sensor: start stores a queue and handler, stop drops them, and a delivery
 * posts one sample or error to that queue. A non-null handler is what marks the sensor as active.
 */
#include "testing/FakeAccelerometer.hpp"

#include <utility>

namespace zanthe {

bool FakeAccelerometer::isAccelerometerActive() const {
  std::lock_guard lock(mutex_);
  return handler_ != nullptr;
}

double FakeAccelerometer::accelerometerUpdateInterval() const {
  std::lock_guard lock(mutex_);
  return interval_;
}

void FakeAccelerometer::setAccelerometerUpdateInterval(double seconds) {
  std::lock_guard lock(mutex_);
  interval_ = seconds;
}

// A second start without a stop replaces the queue and handler, and still raises the start count.
void FakeAccelerometer::startAccelerometerUpdates(std::shared_ptr<Executor> queue,
                                                  Handler handler) {
  std::lock_guard lock(mutex_);
  queue_ = std::move(queue);
  handler_ = std::move(handler);
  ++starts_;
}

void FakeAccelerometer::stopAccelerometerUpdates() {
  std::lock_guard lock(mutex_);
  queue_.reset();
  handler_ = nullptr;
  ++stops_;
}

bool FakeAccelerometer::deliver(const AccelerometerData& data) {
  return post(data, std::nullopt);
}

bool FakeAccelerometer::deliverError(const Error& error) {
  return post(std::nullopt, error);
}

bool FakeAccelerometer::post(std::optional<AccelerometerData> data, std::optional<Error> error) {
  std::shared_ptr<Executor> queue;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (!handler_) return false;
    queue = queue_;
    handler = handler_;
  }
  // Posted with the mutex released, so an executor that runs work inline lets the handler call
  // start or stop without deadlock. The handler is a copy, so a later stop does not cancel a
  // sample already posted.
  queue->async([handler = std::move(handler), data = std::move(data), error = std::move(error)] {
    handler(data, error);
  });
  return true;
}

int FakeAccelerometer::startCount() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

int FakeAccelerometer::stopCount() const {
  std::lock_guard lock(mutex_);
  return stops_;
}

}  // namespace zanthe
