// Which executors the calling thread is running a block of, so `isCurrent` and inline `sync`
// work for every executor kind, nested ones included.
//
//   internal::CurrentScope scope(this);  // while alive, isCurrentOn(this) is true on this thread
//   internal::runGuarded(task, label());
//
// A thread may be "on" several executors at once: a block that calls `sync` on another queue
// keeps its own queue current while the other queue's block runs.
#pragma once

#include <exception>
#include <string>

#include "platform/Executor.hpp"

namespace zanthe::internal {

class CurrentScope {
 public:
  explicit CurrentScope(const void* executor);
  ~CurrentScope();
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  friend bool isCurrentOn(const void* executor);
  const void* executor_;
  CurrentScope* previous_;
};

bool isCurrentOn(const void* executor);

// Runs an asynchronously submitted block. A block that throws must not take its worker thread
// (and with it the process) down: the exception is reported on stderr and dropped.
void runGuarded(const Task& task, const std::string& label) noexcept;

// Runs a `sync` block on the calling thread with `executor` current; returns what it threw, for
// the caller to rethrow once the executor is released.
std::exception_ptr runCapturing(const void* executor, const Task& task);

}  // namespace zanthe::internal
