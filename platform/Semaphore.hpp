// Semaphore: a counting semaphore, as a dispatch semaphore is. A value of 1 makes it a lock
// that may be released from another thread than the one that took it.
//
//   Semaphore flushing(1);
//   if (flushing.wait(0.0)) { ...; flushing.signal(); }
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

namespace zanthe {

class Semaphore {
 public:
  // REQUIRES: value >= 0.
  explicit Semaphore(long value = 0);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds one to the value, waking one waiter.
  void signal();
  // Takes one from the value, waiting while it is 0 — for ever, or at most `timeoutSeconds`.
  // Returns false when the time ran out first (the value is then unchanged).
  bool wait(std::optional<double> timeoutSeconds = std::nullopt);

 private:
  std::mutex mutex_;  // guards value_
  std::condition_variable changed_;
  long value_;
};

}  // namespace zanthe
