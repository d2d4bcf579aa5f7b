/*
 * Blocks are queued under a mutex and run on whichever thread calls runNext or runAll, inside a
 * scope that isCurrent looks for.
 */
#include "testing/ManualExecutor.hpp"

#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe {

void ManualExecutor::async(Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

// Leaves the queue alone, so the task runs ahead of blocks queued earlier.
void ManualExecutor::sync(Task task) {
  internal::CurrentScope scope(this);
  task();
}

bool ManualExecutor::isCurrent() const {
  return internal::isCurrentOn(this);
}

bool ManualExecutor::runNext() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  // The lock is released by now, so the block may itself call async or pendingCount without
  // deadlocking.
  internal::CurrentScope scope(this);
  task();
  return true;
}

std::size_t ManualExecutor::runAll() {
  std::size_t count = 0;
  while (runNext()) ++count;
  return count;
}

std::size_t ManualExecutor::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace zanthe
