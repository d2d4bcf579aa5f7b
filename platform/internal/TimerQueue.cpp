#include "platform/internal/TimerQueue.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace zanthe::internal {

struct TimerQueue::Entry {
  std::optional<double> repeat;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> blockPosted{false};                 // a posted block has not started yet
  std::optional<std::pair<double, std::uint64_t>> key;  // place in the queue while armed

  std::mutex mutex;  // guards block and target
  std::shared_ptr<Task> block;
  std::shared_ptr<Executor> target;
};

class QueuedTimerHandle final : public TimerHandle {
 public:
  QueuedTimerHandle(std::weak_ptr<TimerQueue> queue, std::shared_ptr<TimerQueue::Entry> entry)
      : queue_(std::move(queue)), entry_(std::move(entry)) {}
  ~QueuedTimerHandle() override { cancel(); }

  void cancel() override {
    if (entry_->cancelled.exchange(true)) return;
    if (auto queue = queue_.lock()) queue->cancel(entry_);
    std::shared_ptr<Task> block;
    std::shared_ptr<Executor> target;
    {
      std::lock_guard lock(entry_->mutex);
      block = std::move(entry_->block);
      target = std::move(entry_->target);
    }
  }

  bool isCancelled() const override { return entry_->cancelled.load(); }

 private:
  std::weak_ptr<TimerQueue> queue_;
  std::shared_ptr<TimerQueue::Entry> entry_;
};

std::shared_ptr<TimerQueue> TimerQueue::create(Now now) {
  return std::shared_ptr<TimerQueue>(new TimerQueue(std::move(now)));
}

TimerQueue::~TimerQueue() {
  std::vector<std::shared_ptr<Task>> blocks;
  std::vector<std::shared_ptr<Executor>> targets;
  for (auto& [key, entry] : timers_) {
    std::lock_guard lock(entry->mutex);
    blocks.push_back(std::move(entry->block));
    targets.push_back(std::move(entry->target));
  }
  timers_.clear();
}

std::unique_ptr<TimerHandle> TimerQueue::schedule(double delay, std::optional<double> repeat,
                                                  std::shared_ptr<Executor> target, Task block) {
  if (!target) throw std::invalid_argument("TimerService: no target executor");
  if (repeat && !(*repeat > 0)) throw std::invalid_argument("TimerService: repeat must be > 0");
  if (!(delay > 0)) delay = 0;
  auto entry = std::make_shared<Entry>();
  entry->repeat = repeat;
  entry->block = std::make_shared<Task>(std::move(block));
  entry->target = std::move(target);
  {
    std::lock_guard lock(mutex_);
    entry->key = std::make_pair(now_() + delay, nextId_++);
    const bool earliest = timers_.empty() || *entry->key < timers_.begin()->first;
    timers_.emplace(*entry->key, entry);
    if (earliest) changed_.notify_all();
  }
  return std::make_unique<QueuedTimerHandle>(weak_from_this(), std::move(entry));
}

void TimerQueue::cancel(const std::shared_ptr<Entry>& entry) {
  std::lock_guard lock(mutex_);
  if (entry->key) {
    timers_.erase(*entry->key);
    entry->key.reset();
  }
}

std::optional<double> TimerQueue::fireNext(double limit, bool coalesce) {
  std::shared_ptr<Entry> entry;
  double deadline = 0;
  {
    std::lock_guard lock(mutex_);
    if (timers_.empty() || timers_.begin()->first.first > limit) return std::nullopt;
    auto first = timers_.begin();
    deadline = first->first.first;
    entry = std::move(first->second);
    timers_.erase(first);
    entry->key.reset();
    if (entry->repeat && !entry->cancelled) {
      const double interval = *entry->repeat;
      double next = deadline + interval;
      if (coalesce && next <= limit) {
        next = deadline + (std::floor((limit - deadline) / interval) + 1) * interval;
      }
      entry->key = std::make_pair(next, nextId_++);
      timers_.emplace(*entry->key, entry);
    }
  }
  std::shared_ptr<Task> block;
  std::shared_ptr<Executor> target;
  {
    std::lock_guard lock(entry->mutex);
    if (entry->repeat) {
      block = entry->block;
      target = entry->target;
    } else {
      block = std::move(entry->block);
      target = std::move(entry->target);
    }
  }
  if (!block || !target || entry->cancelled) return deadline;
  if (coalesce && entry->repeat && entry->blockPosted.exchange(true)) return deadline;
  target->async([entry, block] {
    entry->blockPosted = false;
    if (!entry->cancelled) (*block)();
  });
  return deadline;
}

std::optional<double> TimerQueue::nextDeadline() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

std::size_t TimerQueue::armedCount() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

void TimerQueue::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (timers_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const double wait = timers_.begin()->first.first - now_();
    if (wait > 0) {
      changed_.wait_for(lock, std::chrono::duration<double>(wait));
      continue;
    }
    lock.unlock();
    const double now = now_();
    while (fireNext(now, true)) {
    }
    lock.lock();
  }
}

}  // namespace zanthe::internal
