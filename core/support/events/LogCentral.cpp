/*
 * Takes log events from any thread and hands them to the listeners on a single worker thread, in
 * the order they were queued. `append` only queues a block and returns; `flush` queues a marker
 * behind the blocks already there and waits for it. The listener list has its own mutex and is
 * copied for each event, so no listener runs under that lock.
 */
#include "core/support/events/LogCentral.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include "core/support/events/ConsoleLogListener.hpp"
#include "core/support/events/EventBusLogListener.hpp"

namespace zanthe {
namespace {

// One worker thread running blocks in submission order.
class LogQueue final : public Executor {
 public:
  explicit LogQueue(std::string label) : label_(std::move(label)) {
    // Started in the constructor body, when all members are initialised, because `run` uses them
    // at once.
    worker_ = std::thread([this] { run(); });
    worker_.detach();  // the queue lives as long as the process
  }

  void async(Task task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  void sync(Task task) override {
    // On the worker itself the task runs in place; queuing it and waiting would block the only
    // thread able to run it.
    if (isCurrent()) {
      task();
      return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    async([&] {
      task();
      std::lock_guard lock(doneMutex);
      done = true;
      // Notified with the mutex held, so the waiting caller cannot return and destroy `doneCv`
      // during this call.
      doneCv.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
  }

  bool isCurrent() const override { return std::this_thread::get_id() == workerId_; }
  const std::string& label() const override { return label_; }

 private:
  void run() {
    workerId_ = std::this_thread::get_id();
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Runs with the mutex released, so a task may queue further tasks here.
      task();
    }
  }

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::thread worker_;
  std::atomic<std::thread::id> workerId_{};
};

}  // namespace

LogCentral& LogCentral::sharedInstance() {
  // Never destroyed: queued blocks hold a plain `this` and the worker is never joined.
  static LogCentral& instance = *new LogCentral;
  return instance;
}

LogCentral::LogCentral() : queue_(std::make_shared<LogQueue>(kQueueLabel)) {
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
  // Removes each entry for this listener if it was added more than once. An event whose snapshot
  // was already taken may still reach it.
  std::erase(central.listeners_, listener);
}

std::vector<std::shared_ptr<LogListener>> LogCentral::listenersSnapshot() {
  std::lock_guard lock(mutex_);
  return listeners_;
}

void LogCentral::append(LogEvent event) {
  queue_->async([this, event = std::move(event)] {
    // The snapshot is taken when the block runs, not at `append`, so a listener added in between
    // still gets the event. Listeners may add or remove listeners from within this call.
    for (const auto& listener : listenersSnapshot()) listener->loggerDidAppend(event);
  });
}

bool LogCentral::flush(std::optional<double> timeoutSeconds) {
  // A listener that flushes would wait for a marker its own thread has yet to run, so the call
  // gives up at once.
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
  // A zero or negative time-out does not wait; it only reports whether the marker has already run.
  return latch->cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *timeoutSeconds)),
                            [&] { return latch->done; });
}

}  // namespace zanthe
