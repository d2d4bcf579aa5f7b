#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/scheduling/Scheduler.hpp"
#include "testing/ExitRace.hpp"

namespace zanthe {
namespace {

// Real timers, real queues: timers are made, ticked, released from inside their own blocks and
// from other threads at once. Nothing may deadlock, race or run a block on a released timer.
TEST(TimerSchedulingConcurrencyTest, ReleasingFromBlocksAndOtherThreadsIsSafe) {
  constexpr int kTimers = 16;
  // Shared with the blocks: one may still be finishing when the test ends.
  struct State {
    std::mutex mutex;  // guards handles and released
    std::condition_variable changed;
    std::vector<std::shared_ptr<Scheduled>> handles{kTimers};
    int released = 0;
  };
  auto state = std::make_shared<State>();

  auto scheduler = Scheduler::current();
  for (int i = 0; i < kTimers; ++i) {
    auto handle = scheduler->scheduledTimer(0.001, true, [state, i] {
      if (i % 2 != 0) return;
      std::shared_ptr<Scheduled> mine;  // even timers release themselves
      {
        std::lock_guard lock(state->mutex);
        mine = std::move(state->handles[i]);
      }
      if (!mine) return;
      mine.reset();
      std::lock_guard lock(state->mutex);
      ++state->released;
      state->changed.notify_all();
    });
    std::lock_guard lock(state->mutex);
    state->handles[i] = std::move(handle);
  }
  std::thread releaser([state] {
    for (int i = 1; i < kTimers; i += 2) {
      std::shared_ptr<Scheduled> odd;
      {
        std::lock_guard lock(state->mutex);
        odd = std::move(state->handles[i]);
      }
      odd.reset();
      std::lock_guard lock(state->mutex);
      ++state->released;
      state->changed.notify_all();
    }
  });
  {
    std::unique_lock lock(state->mutex);
    EXPECT_TRUE(state->changed.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return state->released == kTimers; }));
  }
  releaser.join();
}

// The scheduler in place stays readable while the process runs its exit handlers: timers are
// still being made on other threads then.
TEST(TimerSchedulingConcurrencyTest, CurrentStaysReadableWhileTheProcessExits) {
  expectReadableWhileExiting(
      [] { (void)Scheduler::current()->scheduledTimer(3600, false, [] {}); });
}

}  // namespace
}  // namespace zanthe
