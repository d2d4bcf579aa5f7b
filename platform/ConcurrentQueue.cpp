#include "platform/ConcurrentQueue.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe {

namespace {

struct SyncTurn {
  bool granted = false;
};

struct Item {
  Task task;
  bool barrier = false;
  std::shared_ptr<SyncTurn> turn;  // set for a synchronous caller, who runs `task` itself
};

}  // namespace

struct ConcurrentQueue::State : std::enable_shared_from_this<State> {
  const void* key = nullptr;  // identity used for isCurrent; never dereferenced
  std::string label;
  std::shared_ptr<Executor> pool;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Item> waiting;
  int running = 0;
  bool barrierRunning = false;

  // Starts every block at the head that may start now. Returns the asynchronous ones, to be
  // handed to the pool once the lock is released.
  std::vector<Item> startReady() {
    std::vector<Item> started;
    while (!waiting.empty() && !barrierRunning) {
      Item& head = waiting.front();
      if (head.barrier && running > 0) break;
      if (head.barrier) {
        barrierRunning = true;
      } else {
        ++running;
      }
      Item item = std::move(head);
      waiting.pop_front();
      if (item.turn) {
        item.turn->granted = true;
        changed.notify_all();
      } else {
        started.push_back(std::move(item));
      }
    }
    return started;
  }

  void finished(bool barrier) {
    std::vector<Item> started;
    {
      std::lock_guard lock(mutex);
      if (barrier) {
        barrierRunning = false;
      } else {
        --running;
      }
      started = startReady();
    }
    launch(std::move(started));
  }

  void launch(std::vector<Item> started) {
    for (Item& item : started) {
      pool->async([self = shared_from_this(), task = std::move(item.task), barrier = item.barrier] {
        {
          internal::CurrentScope scope(self->key);
          internal::runGuarded(task, self->label);
        }
        self->finished(barrier);
      });
    }
  }
};

std::shared_ptr<ConcurrentQueue> ConcurrentQueue::create(std::string label, QualityOfService qos) {
  return std::shared_ptr<ConcurrentQueue>(new ConcurrentQueue(std::move(label), qos));
}

ConcurrentQueue::ConcurrentQueue(std::string label, QualityOfService qos)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
  state_->key = this;
  state_->label = label_;
  state_->pool = globalQueue(qos);
}

void ConcurrentQueue::async(Task task) {
  submit(std::move(task), false, false);
}
void ConcurrentQueue::sync(Task task) {
  submit(std::move(task), false, true);
}
void ConcurrentQueue::asyncBarrier(Task task) {
  submit(std::move(task), true, false);
}
void ConcurrentQueue::syncBarrier(Task task) {
  submit(std::move(task), true, true);
}

bool ConcurrentQueue::isCurrent() const {
  return internal::isCurrentOn(this);
}

void ConcurrentQueue::submit(Task task, bool barrier, bool wait) {
  if (wait && isCurrent()) {
    task();
    return;
  }
  std::shared_ptr<SyncTurn> turn = wait ? std::make_shared<SyncTurn>() : nullptr;
  std::vector<Item> started;
  {
    std::unique_lock lock(state_->mutex);
    state_->waiting.push_back(Item{wait ? nullptr : std::move(task), barrier, turn});
    started = state_->startReady();
  }
  state_->launch(std::move(started));
  if (!wait) return;
  {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return turn->granted; });
  }
  const std::exception_ptr error = internal::runCapturing(this, task);
  state_->finished(barrier);
  if (error) std::rethrow_exception(error);
}

}  // namespace zanthe
