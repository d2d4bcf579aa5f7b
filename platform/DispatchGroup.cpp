#include "platform/DispatchGroup.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zanthe {

struct DispatchGroup::State {
  std::mutex mutex;
  std::condition_variable empty;
  long count = 0;
  std::vector<std::pair<std::shared_ptr<Executor>, Task>> notifications;

  // Notifications are handed to their executors before `wait` returns.
  int posting = 0;

  bool idle() const { return count == 0 && posting == 0; }

  void leave() {
    std::vector<std::pair<std::shared_ptr<Executor>, Task>> due;
    {
      std::lock_guard lock(mutex);
      if (count == 0) throw std::logic_error("DispatchGroup: leave() without enter()");
      if (--count > 0) return;
      due.swap(notifications);
      ++posting;
    }
    for (auto& [executor, task] : due) executor->async(std::move(task));
    std::lock_guard lock(mutex);
    --posting;
    if (idle()) empty.notify_all();
  }
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() {
  std::lock_guard lock(state_->mutex);
  ++state_->count;
}

void DispatchGroup::leave() {
  state_->leave();
}

void DispatchGroup::async(const std::shared_ptr<Executor>& executor, Task task) {
  enter();
  executor->async([state = state_, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      state->leave();  // the executor reports the exception
      throw;
    }
    state->leave();
  });
}

void DispatchGroup::notify(std::shared_ptr<Executor> executor, Task task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count > 0) {
      state_->notifications.emplace_back(std::move(executor), std::move(task));
      return;
    }
  }
  executor->async(std::move(task));
}

bool DispatchGroup::wait(std::optional<double> timeoutSeconds) {
  std::unique_lock lock(state_->mutex);
  const auto done = [&] { return state_->idle(); };
  if (!timeoutSeconds) {
    state_->empty.wait(lock, done);
    return true;
  }
  return state_->empty.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *timeoutSeconds)),
                                done);
}

}  // namespace zanthe
