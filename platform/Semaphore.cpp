#include "platform/Semaphore.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace zanthe {

Semaphore::Semaphore(long value) : value_(value) {
  if (value < 0) throw std::invalid_argument("Semaphore: negative initial value");
}

void Semaphore::signal() {
  std::lock_guard lock(mutex_);
  ++value_;
  changed_.notify_one();
}

bool Semaphore::wait(std::optional<double> timeoutSeconds) {
  std::unique_lock lock(mutex_);
  const auto positive = [&] { return value_ > 0; };
  if (!timeoutSeconds) {
    changed_.wait(lock, positive);
  } else if (!changed_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *timeoutSeconds)),
                                positive)) {
    return false;
  }
  --value_;
  return true;
}

}  // namespace zanthe
