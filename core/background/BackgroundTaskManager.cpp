#include "core/background/BackgroundTaskManager.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <utility>

#include "core/logging/LogFactory.hpp"

namespace zanthe {

BackgroundTaskManager& BackgroundTaskManager::sharedInstance() {
  // Never destroyed: the platform may run an expiry path while the process exits.
  static BackgroundTaskManager* const instance =
      new BackgroundTaskManager(BackgroundTaskService::shared());
  return *instance;
}

BackgroundTaskManager::BackgroundTaskManager(std::shared_ptr<BackgroundTaskService> service,
                                             std::shared_ptr<UserNotices> notices)
    : service_(std::move(service)),
      notices_(std::move(notices)),
      logger_(LogFactory::create(std::string(kLogScope))) {}

void BackgroundTaskManager::presentNotification(const std::string& text) {
  if (!notices_) return;
  thread_local std::mt19937 random{std::random_device{}()};
  const std::uint32_t number = std::uniform_int_distribution<std::uint32_t>{}(random);
  notices_->presentLocalNotification({.body = text,
                                      .identifier = "locationEngine " + std::to_string(number),
                                      .delaySeconds = 0.1});
}

void BackgroundTaskManager::startNewBackgroundTask(std::function<void()> expirationHandler) {
  // The expiry path learns its own identifier through this cell, which is filled once begin has
  // answered.
  auto cell = std::make_shared<std::atomic<BackgroundTaskIdentifier>>(kBackgroundTaskInvalid);
  const BackgroundTaskIdentifier identifier =
      service_->beginBackgroundTask([this, cell, handler = std::move(expirationHandler)] {
        if (handler) handler();
        taskExpired(cell->load());
      });
  cell->store(identifier);

  // Swapping the list in one step keeps two concurrent starts from both staying held.
  std::vector<BackgroundTaskIdentifier> earlier;
  {
    std::lock_guard lock(mutex_);
    earlier = std::exchange(backgroundTaskList_, {identifier});
  }
  for (BackgroundTaskIdentifier old : earlier) service_->endBackgroundTask(old);
}

void BackgroundTaskManager::endBackgroundTasks() {
  std::vector<BackgroundTaskIdentifier> held;
  {
    std::lock_guard lock(mutex_);
    held.swap(backgroundTaskList_);
  }
  for (BackgroundTaskIdentifier identifier : held) service_->endBackgroundTask(identifier);
}

std::vector<BackgroundTaskIdentifier> BackgroundTaskManager::heldTasks() const {
  std::lock_guard lock(mutex_);
  return backgroundTaskList_;
}

void BackgroundTaskManager::taskExpired(BackgroundTaskIdentifier identifier) {
  logger_->debug(std::string(kExpiredMessage));
  service_->endBackgroundTask(identifier);
  // Forget the task that ran out, not whichever is first: a newer task may be held by now.
  std::lock_guard lock(mutex_);
  if (auto it = std::ranges::find(backgroundTaskList_, identifier);
      it != backgroundTaskList_.end()) {
    backgroundTaskList_.erase(it);
  }
}

}  // namespace zanthe
