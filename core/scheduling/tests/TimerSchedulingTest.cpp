/*
 * Pins down how seconds become dispatch intervals and how timers fire, stop and re-arm. Timers run
 * on a manual clock, so no test sleeps: `advance` moves the time and delivers the ticks that fall
 * due, and an executor then runs the blocks at once or holds them until the test pumps it. The
 * handle returned for a timer is what keeps it alive, so many cases turn on when that handle is
 * dropped. The scheduler in place is process-wide, and the test that replaces it puts the default
 * back.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "core/scheduling/DispatchInterval.hpp"
#include "core/scheduling/GCDispatchTimer.hpp"
#include "core/scheduling/ModernNSTimer.hpp"
#include "core/scheduling/Scheduler.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(DispatchIntervalTest, CustomCastToIntSaturates) {
  struct Case {
    double value;
    std::int64_t expected;
  } cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {0.0, 0},
      {std::nan(""), kMax},
      {INFINITY, kMax},
      {-INFINITY, kMin},
      {-9223372036854775808.0, kMin},
      {9223372036854775808.0, kMax},
      {9.3e18, kMax},
      {-9.3e18, kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(customCastToInt(c.value), c.expected) << c.value;
}

TEST(DispatchIntervalTest, SecondsBecomeMicrosecondsOrSaturatedNanoseconds) {
  using Unit = DispatchTimeInterval::Unit;
  struct Case {
    double seconds;
    DispatchTimeInterval expected;
  } cases[] = {
      {30.0, {Unit::microseconds, 30000000}}, {0.0015, {Unit::microseconds, 1500}},
      {1e-7, {Unit::microseconds, 0}},        {-1.0, {Unit::microseconds, -1000000}},
      {1e13, {Unit::nanoseconds, kMax}},      {std::nan(""), {Unit::nanoseconds, kMax}},
  };
  for (const auto& c : cases) EXPECT_EQ(dispatchInterval(c.seconds), c.expected) << c.seconds;
  EXPECT_DOUBLE_EQ(dispatchInterval(30.0).seconds(), 30.0);
}

// Dispatch timers on a manual clock. Ticks arrive inline; blocks run inline too, or wait on
// `work` until the test runs them.
class DispatchTimerTest : public ::testing::Test {
 protected:
  // Pass false to hold blocks on `work`, which separates the moment a tick arrives from the moment
  // its block runs.
  DispatchTimerContext context(bool immediateWork = true) {
    return DispatchTimerContext{&timers, immediate,
                                immediateWork ? std::shared_ptr<Executor>(immediate) : work};
  }
  // A timer that records the clock, relative to the start, at each run of its block.
  std::shared_ptr<Scheduled> recordingTimer(double interval, bool repeats) {
    // The scheduler is a local and is gone on return; the timer must go on firing without it. The
    // block reads `start` when it runs, so a test may move `start` between timers.
    DefaultScheduler scheduler(context());
    return scheduler.scheduledTimer(
        interval, repeats, [this] { fireTimes.push_back(timers.clock().uptime() - start); });
  }

  // Must stay above `start`, whose initialiser reads this clock.
  ManualTimerService timers;
  std::shared_ptr<ImmediateExecutor> immediate = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<ManualExecutor> work = std::make_shared<ManualExecutor>();
  double start = timers.clock().uptime();
  std::vector<double> fireTimes;
};

TEST_F(DispatchTimerTest, OneShotFiresOnceAfterItsInterval) {
  auto timer = recordingTimer(0.5, false);
  timers.advance(0.49);
  EXPECT_TRUE(fireTimes.empty());
  // Brings the clock to 0.50, exactly when the timer is due; the further 100 seconds show that no
  // second tick follows.
  timers.advance(0.01);
  timers.advance(100);
  ASSERT_EQ(fireTimes.size(), 1u);
  EXPECT_NEAR(fireTimes[0], 0.5, 1e-9);
  timer->invalidate();
  timer->invalidate();  // after the only tick, and twice: harmless
}

TEST_F(DispatchTimerTest, RepeatingFirstFiresOneIntervalAfterScheduling) {
  auto timer = recordingTimer(30, true);
  timers.advance(29.9);
  EXPECT_TRUE(fireTimes.empty());
  // The clock now stands at 90, so the ticks at 30, 60 and 90 have arrived. A timer that fired at
  // once on scheduling would give a fourth.
  timers.advance(60.1);
  ASSERT_EQ(fireTimes.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(fireTimes[i], 30.0 * (i + 1), 1e-6);
}

TEST_F(DispatchTimerTest, ReleasingTheHandleStopsTheTimer) {
  auto timer = recordingTimer(1, true);
  timers.advance(2);
  timer.reset();
  timers.advance(10);
  EXPECT_EQ(fireTimes.size(), 2u);
  // Releasing the handle also disarms the timer in the service; it does not merely silence the
  // block.
  EXPECT_EQ(timers.armedCount(), 0u);

  (void)recordingTimer(1, true);  // handle not kept
  // The discarded handle was the only one, so that timer was gone before the clock moved and the
  // count stays at 2.
  timers.advance(10);
  EXPECT_EQ(fireTimes.size(), 2u);
}

TEST_F(DispatchTimerTest, BlockGetsTheReturnedHandle) {
  DefaultScheduler scheduler(context());
  Scheduled* seen = nullptr;
  auto timer = scheduler.scheduledTimer(1, false, [&](Scheduled& self) { seen = &self; });
  timers.advance(1);
  // The block is given the very object the caller holds, so it can stop its own timer without
  // capturing the handle.
  EXPECT_EQ(seen, timer.get());
}

TEST_F(DispatchTimerTest, ReleaseFromInsideItsOwnBlockNeitherDeadlocksNorFiresAgain) {
  DefaultScheduler scheduler(context());
  int runs = 0;
  std::shared_ptr<Scheduled> timer;
  timer = scheduler.scheduledTimer(1, true, [&](Scheduled& self) {
    ++runs;
    timer.reset();      // the last caller handle goes...
    self.invalidate();  // ...yet the handle passed in is still valid
  });
  // Five intervals pass, but the first run released the timer, so the other four give nothing.
  timers.advance(5);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(DispatchTimerTest, NoBlockStartsAfterInvalidationEvenIfAlreadyHandedOn) {
  auto timer = GCDispatchTimer::create(
      1, true, [&](Scheduled&) { fireTimes.push_back(0); }, context(/*immediateWork=*/false));
  // Both ticks have arrived, but their blocks only wait on `work`. The first is run, then the
  // handle is dropped; the second is still pending and must find the timer invalidated when its
  // turn comes.
  timers.advance(2);
  EXPECT_EQ(work->pendingCount(), 2u);
  work->runNext();
  timer.reset();
  work->runAll();
  EXPECT_EQ(fireTimes.size(), 1u);
}

TEST_F(DispatchTimerTest, UnscheduleParksAndRescheduleRearmsFromNow) {
  auto timer = GCDispatchTimer::create(
      1, true, [&](Scheduled&) { fireTimes.push_back(timers.clock().uptime() - start); },
      context());
  timers.advance(1);
  // Parking keeps the timer usable, unlike `invalidate`: the ten seconds that follow bring no
  // tick, yet it can be armed again.
  timer->unschedule();
  timers.advance(10);
  EXPECT_EQ(fireTimes.size(), 1u);
  // The clock stands at 11 here, so the new one-shot is due at 11 + 2 = 13, with no regard to the
  // old one-second rhythm.
  timer->reschedule(2, false);
  timers.advance(10);
  ASSERT_EQ(fireTimes.size(), 2u);
  EXPECT_NEAR(fireTimes[1], 13.0, 1e-9);
  timer->invalidate();
  // Invalidation is final: rescheduling afterwards arms nothing, and the count stays at 2.
  timer->reschedule(1, true);
  timers.advance(10);
  EXPECT_EQ(fireTimes.size(), 2u);
}

// An interval that comes to zero or less fires once even when asked to repeat, since repeating it
// would never let the clock move on. 1e-7 s belongs here because it converts to 0 microseconds.
// NaN and 1e13 s saturate to an interval far beyond the ten seconds tested, so they give no run.
TEST_F(DispatchTimerTest, OddIntervalsNeitherFailNorSpin) {
  struct Case {
    double interval;
    bool repeats;
    std::size_t runsIn10s;
  } cases[] = {
      {-1, false, 1},  {-1, true, 1},           {0, true, 1},
      {1e-7, true, 1}, {std::nan(""), true, 0}, {1e13, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << (c.repeats ? " repeating" : " once"));
    fireTimes.clear();
    start = timers.clock().uptime();
    // Lives for one pass of the loop, so a repeating timer cannot add runs to the next case.
    auto timer = recordingTimer(c.interval, c.repeats);
    timers.advance(10);
    EXPECT_EQ(fireTimes.size(), c.runsIn10s);
  }
}

TEST(SchedulerTest, CurrentIsReplaceableAndDefaultsBack) {
  auto original = Scheduler::current();
  EXPECT_NE(dynamic_cast<DefaultScheduler*>(original.get()), nullptr);
  // Repeated reads give the same scheduler, not a new default each time.
  EXPECT_EQ(Scheduler::current(), original);

  ManualTimerService timers;
  auto inlineQueue = std::make_shared<ImmediateExecutor>();
  auto replacement =
      std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, inlineQueue, inlineQueue});
  Scheduler::setCurrent(replacement);
  int runs = 0;
  auto timer = Scheduler::current()->scheduledTimer(1, false, [&] { ++runs; });
  timers.advance(1);
  EXPECT_EQ(runs, 1);

  // The replacement points at the local `timers`, so it must be out of place before this test
  // returns. Null brings back a default scheduler.
  Scheduler::setCurrent(nullptr);
  EXPECT_NE(Scheduler::current(), replacement);
  EXPECT_NE(dynamic_cast<DefaultScheduler*>(Scheduler::current().get()), nullptr);
}

TEST(ModernNSTimerTest, FiresOnItsLoopUntilReleased) {
  ManualTimerService timers;
  auto loop = std::make_shared<ManualExecutor>();
  int runs = 0;
  Scheduled* seen = nullptr;
  auto timer = ModernNSTimer::create(
      1, true,
      [&](Scheduled& self) {
        ++runs;
        seen = &self;
      },
      loop, timers);
  timers.advance(3);
  EXPECT_EQ(runs, 0);  // nothing runs until the loop is pumped
  loop->runAll();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(seen, timer.get());
  // A fourth block is now waiting on the loop. The release comes before the loop is pumped, so
  // that block does not run and the count stays at 3.
  timers.advance(1);
  timer.reset();
  loop->runAll();
  timers.advance(3);
  loop->runAll();
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace zanthe
