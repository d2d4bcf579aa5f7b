/*
 * Hands out task identifiers and keeps each expiration handler until its task is ended, recording
 * begin results and end calls along the way. Expiring a task uses up its handler but leaves the
 * task active.
 */
#include "testing/FakeBackgroundTaskService.hpp"

namespace zanthe {

BackgroundTaskIdentifier FakeBackgroundTaskService::beginBackgroundTask(
    std::function<void()> expirationHandler) {
  std::lock_guard lock(mutex_);
  BackgroundTaskIdentifier id = kBackgroundTaskInvalid;
  if (grants_) {
    // Incremented before use, so the first granted task gets 1 and the next 2; a refusal uses up
    // no number. Rising keys make the map iterate oldest first.
    id = ++next_;
    active_.emplace(id, std::move(expirationHandler));
  }
  beginResults_.push_back(id);
  return id;
}

void FakeBackgroundTaskService::endBackgroundTask(BackgroundTaskIdentifier identifier) {
  // Declared before the lock because locals are destroyed in reverse order: the mutex is released
  // first, then the handler.
  std::function<void()> dropped;  // released outside the lock: it may own arbitrary state
  std::lock_guard lock(mutex_);
  // Recorded before the lookup, so unknown or repeated identifiers are kept too.
  endCalls_.push_back(identifier);
  if (auto it = active_.find(identifier); it != active_.end()) {
    dropped = std::move(it->second);
    active_.erase(it);
  }
}

void FakeBackgroundTaskService::setGrantsTime(bool grants) {
  std::lock_guard lock(mutex_);
  grants_ = grants;
}

bool FakeBackgroundTaskService::expire(BackgroundTaskIdentifier identifier) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    auto it = active_.find(identifier);
    if (it == active_.end() || !it->second) return false;
    handler = std::exchange(it->second, nullptr);  // at most once
  }
  // Called unlocked, since a handler may end its own task, which takes the same mutex.
  handler();
  return true;
}

std::vector<BackgroundTaskIdentifier> FakeBackgroundTaskService::activeTasks() const {
  std::lock_guard lock(mutex_);
  std::vector<BackgroundTaskIdentifier> ids;
  for (const auto& [id, handler] : active_) ids.push_back(id);
  return ids;
}

std::vector<BackgroundTaskIdentifier> FakeBackgroundTaskService::endCalls() const {
  std::lock_guard lock(mutex_);
  return endCalls_;
}

std::vector<BackgroundTaskIdentifier> FakeBackgroundTaskService::beginResults() const {
  std::lock_guard lock(mutex_);
  return beginResults_;
}

}  // namespace zanthe
