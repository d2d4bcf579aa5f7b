/*
 * Runs the system timer service against the real clock, with blocks delivered on a serial or the
 * global queue. The test thread waits on a semaphore that the block signals. To show that a timer
 * does not fire, a test schedules a marker timer with a later deadline and checks the count or
 * flag once the marker has run.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "platform/Clock.hpp"
#include "platform/GlobalQueue.hpp"
#include "platform/Semaphore.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/Timer.hpp"

namespace zanthe {
namespace {

// Upper bound in seconds for a wait. A lost firing fails the test instead of hanging it, and a
// slow machine still has time to spare.
constexpr double kPatience = 10.0;

TEST(SystemTimerConcurrencyTest, OneShotFiresOnceOnItsTargetNoEarlierThanItsDelay) {
  auto queue = SerialQueue::create("test.timers");
  Semaphore fired;
  std::atomic<int> count{0};
  const double start = Clock::system().uptime();
  // Needs no atomic: it is written before the signal and read after the wait returns.
  double firedAt = 0;
  auto handle = TimerService::system().schedule(0.02, std::nullopt, queue, [&] {
    EXPECT_TRUE(queue->isCurrent());
    firedAt = Clock::system().uptime();
    count.fetch_add(1);
    fired.signal();
  });
  ASSERT_TRUE(fired.wait(kPatience));
  // Only the lower bound is checked, since a busy machine may run the block late.
  EXPECT_GE(firedAt - start, 0.02);
  // A later timer on the same serial queue: by the time it runs, a second firing would have shown.
  Semaphore marker;
  auto markerHandle =
      TimerService::system().schedule(0.05, std::nullopt, queue, [&] { marker.signal(); });
  ASSERT_TRUE(marker.wait(kPatience));
  EXPECT_EQ(count.load(), 1);
  // Having fired does not count as being cancelled.
  EXPECT_FALSE(handle->isCancelled());
}

// The two ways a timer's own block lets go of it; neither may deadlock or fire again.
enum class Release { cancel, destroyHandle };

class SystemTimerReleaseTest : public ::testing::TestWithParam<Release> {};

TEST_P(SystemTimerReleaseTest, TimerReleasedInsideItsOwnBlockStopsFiring) {
  auto queue = SerialQueue::create("test.timers");
  std::mutex mutex;  // guards handle against the scheduling thread
  std::unique_ptr<TimerHandle> handle;
  int count = 0;  // owned by `queue`
  Semaphore third;
  const double start = Clock::system().uptime();
  double firstAt = 0;
  {
    // Held until the returned handle is stored, because the block may already run before then. The
    // third firing takes the same mutex and so finds the handle set.
    std::lock_guard lock(mutex);
    handle = TimerService::system().schedule(0.01, 0.01, queue, [&] {
      if (++count == 1) firstAt = Clock::system().uptime();
      if (count < 3) return;
      std::lock_guard inner(mutex);
      if (GetParam() == Release::cancel) {
        handle->cancel();
        EXPECT_TRUE(handle->isCancelled());
      } else {
        handle.reset();
      }
      third.signal();
    });
  }
  ASSERT_TRUE(third.wait(kPatience));
  Semaphore marker;
  // The marker's 0.1 covers about ten intervals of 0.01, so a timer that kept going would have
  // raised count above 3.
  auto markerHandle =
      TimerService::system().schedule(0.1, std::nullopt, queue, [&] { marker.signal(); });
  ASSERT_TRUE(marker.wait(kPatience));
  queue->sync([&] { EXPECT_EQ(count, 3); });
  EXPECT_GE(firstAt - start, 0.01);  // a repeating timer waits one interval before firing
}

INSTANTIATE_TEST_SUITE_P(Releases, SystemTimerReleaseTest,
                         ::testing::Values(Release::cancel, Release::destroyHandle),
                         [](const auto& info) {
                           return info.param == Release::cancel ? "Cancel" : "DestroyHandle";
                         });

TEST(SystemTimerConcurrencyTest, CancelledBeforeItsDeadlineNeverFires) {
  std::atomic<bool> fired{false};
  auto handle = TimerService::system().schedule(0.03, 0.03, globalQueue(), [&] { fired = true; });
  // Cancelled right after scheduling; the marker at 0.1 lies past the deadlines at 0.03, 0.06 and
  // 0.09.
  handle->cancel();
  Semaphore marker;
  auto markerHandle =
      TimerService::system().schedule(0.1, std::nullopt, globalQueue(), [&] { marker.signal(); });
  ASSERT_TRUE(marker.wait(kPatience));
  EXPECT_FALSE(fired);
}

TEST(SystemTimerConcurrencyTest, TimersOnDifferentThreadsFireInDeadlineOrder) {
  auto queue = SerialQueue::create("test.timers");
  std::vector<int> order;  // owned by `queue`
  Semaphore last;
  // Keeps the timers alive, since destroying a handle stops its timer.
  std::vector<std::unique_ptr<TimerHandle>> handles;
  // Scheduled as 0.06, 0.02 and 0.04, so the expected order can only come from the deadlines, not
  // from the order of the calls.
  for (int i : {3, 1, 2}) {
    handles.push_back(TimerService::system().schedule(0.02 * i, std::nullopt, queue, [&, i] {
      order.push_back(i);
      if (i == 3) last.signal();
    }));
  }
  ASSERT_TRUE(last.wait(kPatience));
  queue->sync([&] { EXPECT_EQ(order, (std::vector<int>{1, 2, 3})); });
}

}  // namespace
}  // namespace zanthe
