/*
 * Drives the timer service by hand: a test schedules blocks, moves time with advance() and looks
 * at what ran and at what clock reading. Clock and service share one time line, so no test sleeps.
 * Blocks go to an executor; the immediate one runs them during advance(), while a manual one
 * queues them until the test runs it. A handle owns its timer, so tests keep handles alive for as
 * long as the timer should fire.
 */
#include "testing/ManualTimerService.hpp"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

class ManualTimerServiceTest : public ::testing::Test {
 protected:
  ManualClock clock;
  // Must come after clock, which it is built from: members are initialised in declaration order.
  ManualTimerService timers{clock};
  std::shared_ptr<ImmediateExecutor> now = std::make_shared<ImmediateExecutor>();
};

TEST_F(ManualTimerServiceTest, FiresInDeadlineOrderWithTheClockAtEachDeadline) {
  std::vector<std::pair<int, double>> fired;
  const double start = clock.uptime();
  // Dropping a handle releases its timer, so all four are kept until the end of the test.
  std::vector<std::unique_ptr<TimerHandle>> handles;
  for (int delay : {3, 1, 2, 1}) {
    handles.push_back(timers.schedule(delay, std::nullopt, now, [&, delay] {
      fired.emplace_back(delay, clock.uptime() - start);
    }));
  }
  // Reaches the deadlines at 1, 1 and 2 but not 3. Each block must read its own deadline from the
  // clock, not the final 2.5.
  timers.advance(2.5);
  EXPECT_EQ(fired, (std::vector<std::pair<int, double>>{{1, 1.0}, {1, 1.0}, {2, 2.0}}));
  EXPECT_EQ(clock.uptime() - start, 2.5);
  timers.advance(10);
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(ManualTimerServiceTest, RepeatingTimerFirstFiresOneIntervalAfterSchedulingThenEachInterval) {
  int count = 0;
  auto handle = timers.schedule(2, 2, now, [&] { ++count; });
  // The elapsed time adds up to 1.9, 2.0, 3.9, 8.0 and 28.0. With an interval of 2 that makes 0,
  // 1, 1, 4 and 14 firings, so a long advance catches up on each missed interval.
  struct Step {
    double advance;
    int expected;
  } steps[] = {{1.9, 0}, {0.1, 1}, {1.9, 1}, {4.1, 4}, {20, 14}};
  for (const auto& step : steps) {
    timers.advance(step.advance);
    EXPECT_EQ(count, step.expected) << "after advancing " << step.advance;
  }
  handle.reset();
  timers.advance(10);
  EXPECT_EQ(count, 14);
}

enum class Release { cancel, destroyHandle };

class ManualTimerReleaseTest : public ManualTimerServiceTest,
                               public ::testing::WithParamInterface<Release> {};

TEST_P(ManualTimerReleaseTest, TimerReleasedInsideItsOwnBlockNeitherFiresAgainNorDeadlocks) {
  int count = 0;
  std::unique_ptr<TimerHandle> handle;
  // The block captures handle by reference, because the variable is assigned only once schedule()
  // has returned. The first firing does nothing; the second releases the timer from within its own
  // block, so the other eight intervals of advance(10) must stay silent.
  handle = timers.schedule(1, 1, now, [&] {
    if (++count < 2) return;
    if (GetParam() == Release::cancel) {
      handle->cancel();
    } else {
      handle.reset();
    }
  });
  timers.advance(10);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(timers.armedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Releases, ManualTimerReleaseTest,
                         ::testing::Values(Release::cancel, Release::destroyHandle),
                         [](const auto& info) {
                           return info.param == Release::cancel ? "Cancel" : "DestroyHandle";
                         });

TEST_F(ManualTimerServiceTest, TimersScheduledByABlockFireWithinTheSameAdvance) {
  std::vector<double> firedAt;
  const double start = clock.uptime();
  // Lives outside the block, since a handle local to the block would release the second timer as
  // soon as the block returned. Its deadline is 1 + 2 = 3, still inside the advance of 5.
  std::unique_ptr<TimerHandle> second;
  auto first = timers.schedule(1, std::nullopt, now, [&] {
    firedAt.push_back(clock.uptime() - start);
    second =
        timers.schedule(2, std::nullopt, now, [&] { firedAt.push_back(clock.uptime() - start); });
  });
  timers.advance(5);
  EXPECT_EQ(firedAt, (std::vector<double>{1.0, 3.0}));
}

TEST_F(ManualTimerServiceTest, PostsToItsTargetAndSkipsBlocksCancelledBeforeTheyRun) {
  auto target = std::make_shared<ManualExecutor>();
  int count = 0;
  auto handle = timers.schedule(1, 1, target, [&] {
    EXPECT_TRUE(target->isCurrent());
    ++count;
  });
  timers.advance(3);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(target->pendingCount(), 3u);  // each repeat posted on its own
  EXPECT_TRUE(target->runNext());
  EXPECT_EQ(count, 1);
  handle->cancel();
  // The two remaining blocks are still taken from the queue and counted, but the cancelled timer
  // keeps them from reaching the counter.
  EXPECT_EQ(target->runAll(), 2u);
  EXPECT_EQ(count, 1);
}

TEST_F(ManualTimerServiceTest, ReleasesTheBlockOnCancelAndAfterAOneShotFires) {
  auto token = std::make_shared<int>(0);
  // Observes the captured token without owning it: once the test drops its own reference, only the
  // timers' blocks keep it alive.
  std::weak_ptr<int> weak = token;
  auto repeating = timers.schedule(1, 1, now, [token] {});
  auto oneShot = timers.schedule(1, std::nullopt, now, [token] {});
  token.reset();
  timers.advance(1);
  EXPECT_FALSE(weak.expired());  // still held by the repeating timer
  repeating->cancel();
  EXPECT_TRUE(weak.expired());
  // Having fired is not the same as being cancelled, even though the block is gone.
  EXPECT_FALSE(oneShot->isCancelled());
}

TEST_F(ManualTimerServiceTest, RejectsMisuse) {
  EXPECT_THROW(timers.schedule(1, 0.0, now, [] {}), std::invalid_argument);
  EXPECT_THROW(timers.schedule(1, std::nullopt, nullptr, [] {}), std::invalid_argument);
  EXPECT_THROW(timers.advance(-1), std::invalid_argument);
  int count = 0;
  auto handle = timers.schedule(-5, std::nullopt, now, [&] { ++count; });  // counts as 0
  timers.fireDue();
  EXPECT_EQ(count, 1);
}

TEST(ManualClockTest, AdvanceMovesBothTimesAndSetNowOnlyWallTime) {
  ManualClock clock;
  const double uptime = clock.uptime();
  clock.advance(30);
  EXPECT_EQ(clock.now(), ManualClock::kDefaultStart.adding(30));
  EXPECT_EQ(clock.uptime(), uptime + 30);
  // Jumping the wall time back to 1970 must leave uptime alone, as timers measure against uptime.
  clock.setNow(Date::fromUnixTime(0));
  EXPECT_EQ(clock.now(), Date::fromUnixTime(0));
  EXPECT_EQ(clock.uptime(), uptime + 30);
}

}  // namespace
}  // namespace zanthe
