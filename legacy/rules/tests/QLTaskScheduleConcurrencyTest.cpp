/*
 * Stresses the task schedule from four threads on real queues and the system timer. Tasks are
 * dated one second in the past, so they fall due while others are still being added; every third
 * is cancelled at once, and the test waits for the rest before checking the run counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {
namespace {

// Several threads schedule and cancel at once while the timer hands due tasks over on its own
// queue: every task that was not cancelled runs exactly once.
TEST(QLTaskScheduleConcurrencyTest, TasksFromManyThreadsRunOnceEach) {
  constexpr int kThreads = 4;
  constexpr int kTasksPerThread = 150;
  auto schedule = QLTaskSchedule::create(SerialQueue::create("fired"), SerialQueue::create("timer"),
                                         TimerService::system(), Clock::system());
  schedule->setEnabled(true);

  std::vector<std::atomic<int>> runs(kThreads * kTasksPerThread);
  std::vector<std::atomic<bool>> kept(kThreads * kTasksPerThread);
  std::mutex mutex;
  std::condition_variable changed;
  int keptRuns = 0;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTasksPerThread; ++i) {
        const int index = t * kTasksPerThread + i;
        const bool keep = i % 3 != 0;
        // Set before scheduling, because the task may run on another queue before scheduleTask
        // returns.
        kept[index] = keep;
        auto token = schedule->scheduleTask(
            [&, index] {
              runs[index].fetch_add(1);
              if (kept[index]) {
                std::lock_guard lock(mutex);
                ++keptRuns;
                changed.notify_all();
              }
            },
            Clock::system().now().adding(-1), "task");
        // Races with the timer: the task may have run already, so a cancelled one may count 0 or
        // 1, but never 2.
        if (!keep) schedule->cancelTask(token);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  // 4 * (150 - 50) = 400, as i % 3 is 0 for 50 of 150 values.
  const int expected = kThreads * (kTasksPerThread - kTasksPerThread / 3);
  std::unique_lock lock(mutex);
  ASSERT_TRUE(
      changed.wait_for(lock, std::chrono::seconds(60), [&] { return keptRuns >= expected; }));
  lock.unlock();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_LE(runs[i].load(), 1) << i;
    if (kept[i]) {
      EXPECT_EQ(runs[i].load(), 1) << i;
    }
  }
  schedule->setEnabled(false);
}

}  // namespace
}  // namespace zanthe
