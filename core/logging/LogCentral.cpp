#include "core/logging/LogCentral.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "core/logging/ConsoleLogListener.hpp"
#include "core/logging/EventBusLogListener.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {

LogCentral& LogCentral::sharedInstance() {
  static LogCentral& instance = *new LogCentral;
  return instance;
}

LogCentral::LogCentral() : queue_(SerialQueue::create(kQueueLabel)) {
  listeners_.push_back(std::make_shared<EventBusLogListener>(LogLevel::info));
  listeners_.push_back(std::make_shared<ConsoleLogListener>());
}

void LogCentral::addListener(std::shared_ptr<LogListener> listener) {
  if (!listener) return;
  LogCentral& central = sharedInstance();
  std::lock_guard lock(central.mutex_);
  central.listeners_.push_back(std::move(listener));
}

void LogCentral::removeListener(const std::shared_ptr<LogListener>& listener) {
  LogCentral& central = sharedInstance();
  std::lock_guard lock(central.mutex_);
  std::erase(central.listeners_, listener);
}

std::vector<std::shared_ptr<LogListener>> LogCentral::listenersSnapshot() {
  std::lock_guard lock(mutex_);
  return listeners_;
}

void LogCentral::append(LogEvent event) {
  queue_->async([this, event = std::move(event)] {
    for (const auto& listener : listenersSnapshot()) listener->loggerDidAppend(event);
  });
}

bool LogCentral::flush(std::optional<double> timeoutSeconds) {
  if (queue_->isCurrent()) return false;
  struct Latch {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  // Shared with the block, which may outlive this call after a time-out.
  auto latch = std::make_shared<Latch>();
  queue_->async([latch] {
    std::lock_guard lock(latch->mutex);
    latch->done = true;
    latch->cv.notify_all();
  });
  std::unique_lock lock(latch->mutex);
  if (!timeoutSeconds) {
    latch->cv.wait(lock, [&] { return latch->done; });
    return true;
  }
  return latch->cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *timeoutSeconds)),
                            [&] { return latch->done; });
}

}  // namespace zanthe
