/*
 * Keeps a queue of blocks that run on whichever thread holds the pumping role. async appends a
 * block; runUntilIdle and runUntil take the role through acquirePump, then call runOne repeatedly,
 * and Pumping gives the role back. One mutex covers the tasks, the role and sync's completion
 * flag, and they share changed_, so a waiter rechecks its own condition after waking.
 */
#include "platform/MainQueue.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <thread>

#include "platform/Clock.hpp"
#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe {
namespace {

// How often a pump that waits for blocks looks at its `done` condition again.
constexpr double kPollSeconds = 0.005;

double uptime() {
  return Clock::system().uptime();
}

}  // namespace

std::shared_ptr<MainQueue> MainQueue::shared() {
  // Never destroyed: blocks still queued at exit may refer to other static state.
  static auto* const queue = new std::shared_ptr<MainQueue>(new MainQueue());
  return *queue;
}

void MainQueue::async(Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  changed_.notify_all();
}

void MainQueue::sync(Task task) {
  if (isCurrent()) {
    task();
    return;
  }
  struct Waiter {
    bool done = false;
    std::exception_ptr error;
  };
  // Shared by the block and the caller. The error is stored before done is set under mutex_, so a
  // caller that sees done also sees the error, and the exception surfaces in the thread that
  // called sync rather than in the pump.
  auto waiter = std::make_shared<Waiter>();
  async([this, waiter, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      waiter->error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    waiter->done = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiter->done; });
  if (waiter->error) std::rethrow_exception(waiter->error);
}

bool MainQueue::isCurrent() const {
  return internal::isCurrentOn(this);
}

std::size_t MainQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

bool MainQueue::acquirePump(double deadlineUptime) {
  const auto me = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  for (;;) {
    // The role is free at depth 0; the thread that already holds it goes one deeper, so a block
    // may pump again without waiting for itself.
    if (pumpDepth_ == 0 || pumpThread_ == me) {
      pumpThread_ = me;
      ++pumpDepth_;
      return true;
    }
    const double left = deadlineUptime - uptime();
    if (left <= 0) return false;
    // With the infinite deadline of runUntilIdle, min still makes this a wait of 0.005 s.
    changed_.wait_for(lock, std::chrono::duration<double>(std::min(left, kPollSeconds)));
  }
}

void MainQueue::releasePump() {
  std::lock_guard lock(mutex_);
  if (--pumpDepth_ == 0) {
    pumpThread_ = {};
    changed_.notify_all();
  }
}

bool MainQueue::runOne() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    // Taken off the queue first and run with the mutex free again, so the block itself can call
    // async or pump.
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  internal::runGuarded(task, label_);
  return true;
}

// Holds the pumping role, and makes the pumping thread current, for the guard's lifetime.
struct MainQueue::Pumping {
  explicit Pumping(MainQueue& queue) : queue(queue), scope(&queue) {}
  ~Pumping() { queue.releasePump(); }
  MainQueue& queue;
  internal::CurrentScope scope;
};

std::size_t MainQueue::runUntilIdle() {
  acquirePump(std::numeric_limits<double>::infinity());
  Pumping pumping(*this);
  std::size_t count = 0;
  while (runOne()) ++count;
  return count;
}

bool MainQueue::runUntil(std::function<bool()> done, double timeoutSeconds) {
  const double deadline = uptime() + std::max(0.0, timeoutSeconds);
  if (!acquirePump(deadline)) return done();
  Pumping pumping(*this);
  for (;;) {
    if (done()) return true;
    // With a timeout of 0, blocks already waiting still run: the clock is read once the queue is
    // empty.
    if (runOne()) continue;
    const double left = deadline - uptime();
    if (left <= 0) return done();
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(std::min(left, kPollSeconds)),
                      [&] { return !tasks_.empty(); });
  }
}

void MainQueue::runFor(double seconds) {
  runUntil([] { return false; }, seconds);
}

}  // namespace zanthe
