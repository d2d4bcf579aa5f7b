// QLSynchronizeAction: runs an asynchronous action and blocks until its completion has run, then
// returns what the completion was given.
//
//   auto object = QLSynchronizeAction<QLManagedObject>(
//       [&](auto done) { cache->beginGetByType(type, id, false, done); });
//
// The completion may run inside the action on the calling thread (no wait then) or later on any
// other thread. An action whose completion needs a queue that the caller is running on would wait
// forever; name that queue as `completionQueue`, and a call made on it returns nothing at once with
// a log line instead. The completion must be called once; later calls are ignored.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Executor.hpp"

namespace zanthe {

namespace internal {
// Logs the refused call.
void logSynchronizeActionOnCompletionQueue(const std::string& queueLabel);
}  // namespace internal

template <class T>
std::shared_ptr<T> QLSynchronizeAction(
    const std::function<void(std::function<void(std::shared_ptr<T>)>)>& action,
    const std::shared_ptr<Executor>& completionQueue = nullptr) {
  if (completionQueue && completionQueue->isCurrent()) {
    internal::logSynchronizeActionOnCompletionQueue(completionQueue->label());
    return nullptr;
  }
  struct State {
    std::mutex mutex;  // guards done and result
    std::condition_variable condition;
    bool done = false;
    std::shared_ptr<T> result;
  };
  auto state = std::make_shared<State>();
  action([state](std::shared_ptr<T> object) {
    std::lock_guard lock(state->mutex);
    if (state->done) return;
    state->done = true;
    state->result = std::move(object);
    state->condition.notify_all();
  });
  std::unique_lock lock(state->mutex);
  state->condition.wait(lock, [&] { return state->done; });
  return state->result;
}

}  // namespace zanthe
