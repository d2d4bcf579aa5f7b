#include "platform/SerialQueue.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe {

namespace {

// A `sync` caller waiting for its turn: the worker hands the queue over and waits until the
// caller has run its block.
struct SyncTurn {
  bool granted = false;
  bool finished = false;
};

struct Item {
  Task task;                       // async block
  std::shared_ptr<SyncTurn> turn;  // or a sync caller's turn
};

}  // namespace

struct SerialQueue::State {
  const void* key = nullptr;  // identity used for isCurrent; never dereferenced
  std::string label;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Item> items;
  bool stopping = false;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !items.empty(); });
      if (items.empty()) return;  // stopping and drained
      Item item = std::move(items.front());
      items.pop_front();
      if (item.turn) {
        item.turn->granted = true;
        changed.notify_all();
        changed.wait(lock, [&] { return item.turn->finished; });
        continue;
      }
      lock.unlock();
      {
        internal::CurrentScope scope(key);
        internal::runGuarded(item.task, label);
        item.task = nullptr;  // captured state dies outside the lock, still "on" the queue
      }
      lock.lock();
    }
  }
};

std::shared_ptr<SerialQueue> SerialQueue::create(std::string label) {
  return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(label)));
}

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
  state_->key = this;
  state_->label = label_;
  std::thread([state = state_] { state->run(); }).detach();
}

SerialQueue::~SerialQueue() {
  // The worker owns a reference to the state and exits once the remaining blocks have run, so
  // nothing here waits for it: destruction from inside one of those blocks cannot deadlock.
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->changed.notify_all();
}

void SerialQueue::async(Task task) {
  std::lock_guard lock(state_->mutex);
  state_->items.push_back(Item{std::move(task), nullptr});
  state_->changed.notify_all();
}

void SerialQueue::sync(Task task) {
  if (isCurrent()) {
    task();
    return;
  }
  auto turn = std::make_shared<SyncTurn>();
  {
    std::unique_lock lock(state_->mutex);
    state_->items.push_back(Item{nullptr, turn});
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return turn->granted; });
  }
  const std::exception_ptr error = internal::runCapturing(this, task);
  {
    std::lock_guard lock(state_->mutex);
    turn->finished = true;
    state_->changed.notify_all();
  }
  if (error) std::rethrow_exception(error);
}

bool SerialQueue::isCurrent() const {
  return internal::isCurrentOn(this);
}

}  // namespace zanthe
