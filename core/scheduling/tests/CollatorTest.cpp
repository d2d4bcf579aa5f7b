#include "core/scheduling/Collator.hpp"

#include <atomic>
#include <memory>
#include <numeric>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<int> range(int from, int to) {
  std::vector<int> values(static_cast<std::size_t>(to - from));
  std::iota(values.begin(), values.end(), from);
  return values;
}

// Answers each batch as `mode` says; held batches wait in `held` for the test to answer.
class RecordingDelegate final : public CollatorDelegate<int> {
 public:
  enum class Mode { succeed, fail, hold, drop };

  void collatorShouldFlush(const std::vector<int>& objects, Completion completion) override {
    batches.push_back(objects);
    switch (mode) {
      case Mode::succeed:
        completion(true);
        break;
      case Mode::fail:
        completion(false);
        break;
      case Mode::hold:
        held.push_back(std::move(completion));
        break;
      case Mode::drop:  // lets the completion go uncalled
        break;
    }
  }
  void collatorDidFlushObjects(bool success) override { didFlush.push_back(success); }

  std::vector<std::size_t> batchSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& batch : batches) sizes.push_back(batch.size());
    return sizes;
  }

  Mode mode = Mode::succeed;
  std::vector<std::vector<int>> batches;
  std::vector<Completion> held;
  std::vector<bool> didFlush;
};

class CollatorTest : public ::testing::Test {
 protected:
  std::shared_ptr<Collator<int>> make(double completionTimeout = 120.0) {
    CollatorEnvironment environment;
    environment.clock = &timers.clock();
    environment.flushQueue = flushQueue;
    environment.scheduler =
        std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
    environment.applicationState = [this] { return applicationState.load(); };
    environment.battery = battery;
    environment.completionTimeout = completionTimeout;
    auto collator = Collator<int>::create("normal", environment);
    collator->setDelegate(delegate);
    return collator;
  }

  static void push(Collator<int>& collator, const std::vector<int>& values) {
    for (int v : values) collator.push(v);
  }

  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> flushQueue = std::make_shared<ManualExecutor>();
  std::shared_ptr<ImmediateExecutor> immediate = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>(BatteryState::unplugged);
  std::atomic<SDKApplicationState> applicationState{SDKApplicationState::foreground};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(CollatorTest, StartsEmptyWithARepeatingThirtySecondTimer) {
  auto collator = make();
  EXPECT_EQ(collator->count(), 0);
  EXPECT_FALSE(collator->isFlushing());
  EXPECT_EQ(collator->name(), "normal");
  EXPECT_EQ(timers.armedCount(), 1u);
  EXPECT_EQ(timers.nextFireIn(), 30.0);
}

TEST_F(CollatorTest, TheTwentyFifthPushFlushesTheOldestFirst) {
  auto collator = make(0);
  push(*collator, range(0, 24));
  EXPECT_EQ(flushQueue->pendingCount(), 0u);

  collator->push(24);
  EXPECT_EQ(flushQueue->pendingCount(), 1u);
  flushQueue->runAll();

  ASSERT_EQ(delegate->batches.size(), 1u);
  EXPECT_EQ(delegate->batches[0], range(0, 25));
  EXPECT_THAT(delegate->didFlush, ElementsAre(true));
  EXPECT_EQ(collator->count(), 0);
  EXPECT_FALSE(collator->isFlushing());
}

TEST_F(CollatorTest, DrainingSendsFullBatchesThenOneSmallerRemainder) {
  struct Case {
    int pending;
    std::vector<std::size_t> sent;
    std::int64_t left;
  };
  const Case cases[] = {
      {30, {25, 5}, 0},
      {60, {25, 25}, 10},
      {25, {25}, 0},
      {3, {3}, 0},
  };
  for (const auto& c : cases) {
    delegate = std::make_shared<RecordingDelegate>();
    delegate->mode = RecordingDelegate::Mode::fail;  // keeps pushes from sending on their own
    auto collator = make(0);
    push(*collator, range(0, c.pending));
    flushQueue->runAll();
    delegate->batches.clear();
    delegate->mode = RecordingDelegate::Mode::succeed;

    collator->flushAll();
    flushQueue->runAll();

    EXPECT_EQ(delegate->batchSizes(), c.sent) << c.pending << " pending";
    EXPECT_EQ(collator->count(), c.left) << c.pending << " pending";
    if (!delegate->batches.empty()) {
      EXPECT_EQ(delegate->batches[0].front(), 0);
    }
  }
}

TEST_F(CollatorTest, AFailedBatchStaysFirstAndIsOfferedAgain) {
  auto collator = make(0);
  delegate->mode = RecordingDelegate::Mode::fail;
  push(*collator, range(0, 25));
  flushQueue->runAll();
  ASSERT_EQ(delegate->batches.size(), 1u);
  EXPECT_THAT(delegate->didFlush, IsEmpty());
  EXPECT_EQ(collator->count(), 25);
  EXPECT_FALSE(collator->isFlushing());

  delegate->mode = RecordingDelegate::Mode::succeed;
  collator->push(25);
  flushQueue->runAll();
  ASSERT_EQ(delegate->batches.size(), 2u);
  EXPECT_EQ(delegate->batches[1], range(0, 25));
  EXPECT_EQ(collator->count(), 1);
}

TEST_F(CollatorTest, InTheBackgroundOnlyAChargingBatteryOpensTheGate) {
  struct Case {
    SDKApplicationState state;
    BatteryState battery;
    bool flushes;
  };
  const Case cases[] = {
      {SDKApplicationState::foreground, BatteryState::unplugged, true},
      {SDKApplicationState::foreground, BatteryState::unknown, true},
      {SDKApplicationState::background, BatteryState::charging, true},
      {SDKApplicationState::background, BatteryState::full, false},
      {SDKApplicationState::background, BatteryState::unplugged, false},
      {SDKApplicationState::background, BatteryState::unknown, false},
  };
  for (const auto& c : cases) {
    delegate = std::make_shared<RecordingDelegate>();
    applicationState = c.state;
    battery->setState(c.battery);
    auto collator = make(0);

    push(*collator, range(0, 25));  // the size trigger
    flushQueue->runAll();
    collator->push(25);
    collator->flushAll();  // a drain
    flushQueue->runAll();

    const auto expected = c.flushes ? std::vector<std::size_t>{25, 1} : std::vector<std::size_t>{};
    EXPECT_EQ(delegate->batchSizes(), expected)
        << toString(c.state) << ", battery " << static_cast<int>(c.battery);
    EXPECT_EQ(collator->count(), c.flushes ? 0 : 26);
  }
}

TEST_F(CollatorTest, ATimerTickFlushesOnlyAfterAQuietPeriod) {
  auto collator = make(0);
  delegate->mode = RecordingDelegate::Mode::fail;  // objects stay, so every flush is seen
  collator->push(1);                               // at creation time

  timers.advance(30);  // first tick: exactly 30 s quiet is not enough
  EXPECT_THAT(delegate->batches, IsEmpty());

  timers.advance(20);
  collator->push(2);   // 50 s
  timers.advance(10);  // tick at 60: 10 s quiet
  EXPECT_THAT(delegate->batches, IsEmpty());

  timers.advance(30);  // tick at 90: 40 s quiet
  ASSERT_EQ(delegate->batches.size(), 1u);
  EXPECT_THAT(delegate->batches[0], ElementsAre(1, 2));

  // The flush start counts as activity: the tick 30 s later is not more than 30 s after it.
  timers.advance(30);
  EXPECT_EQ(delegate->batches.size(), 1u);
  timers.advance(30);
  EXPECT_EQ(delegate->batches.size(), 2u);
}

TEST_F(CollatorTest, ChangingTheTimeoutRestartsOrStopsTheTimer) {
  auto collator = make(0);
  timers.advance(10);

  collator->setTimeout(30);  // the same value: the running timer keeps its phase
  EXPECT_EQ(timers.nextFireIn(), 20.0);

  for (double off : {0.0, -5.0}) {
    collator->setTimeout(off);
    EXPECT_EQ(timers.armedCount(), 0u) << off;
  }

  collator->setTimeout(30);  // a new timer from this moment
  EXPECT_EQ(timers.armedCount(), 1u);
  EXPECT_EQ(timers.nextFireIn(), 30.0);

  collator.reset();  // the timer does not keep the collator alive
  EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(CollatorTest, BatchSizeOneWithoutTimeoutSendsEachObjectAlone) {
  auto collator = make(0);
  collator->setBatchSize(1);
  collator->setTimeout(0);
  EXPECT_EQ(timers.armedCount(), 0u);
  push(*collator, {7, 8, 9});
  flushQueue->runAll();
  EXPECT_THAT(delegate->batches, ElementsAre(ElementsAre(7), ElementsAre(8), ElementsAre(9)));
}

TEST_F(CollatorTest, NothingIsFlushedWithoutABatchSizeOrADelegate) {
  auto noBatches = make(0);
  noBatches->setBatchSize(0);
  push(*noBatches, range(0, 30));
  EXPECT_EQ(flushQueue->pendingCount(), 0u);
  noBatches->flushAll();
  EXPECT_FALSE(noBatches->isFlushing());
  EXPECT_EQ(noBatches->count(), 30);

  auto noDelegate = make(0);
  noDelegate->setDelegate(nullptr);
  push(*noDelegate, range(0, 30));
  flushQueue->runAll();
  noDelegate->flushAll();
  EXPECT_FALSE(noDelegate->isFlushing());
  EXPECT_EQ(noDelegate->count(), 30);

  EXPECT_THAT(delegate->batches, IsEmpty());
}

TEST_F(CollatorTest, ASuccessRemovesOnlyTheDeliveredObjects) {
  struct Case {
    const char* name;
    std::int64_t queueSize;
    int before;
    void (*meanwhile)(Collator<int>&);
    std::int64_t left;
    int firstLeft;
  };
  const Case cases[] = {
      {"cleared, then new objects", 8192, 25,
       [](Collator<int>& c) {
         c.clear();
         for (int v : {100, 101, 102}) c.push(v);
       },
       3, 100},
      // 256 queued, 25 in flight: one more push drops the 128 oldest, the batch among them.
      {"trimmed by an overflow", 256, 256, [](Collator<int>& c) { c.push(1000); }, 129, 128},
      {"objects pushed behind it", 8192, 25,
       [](Collator<int>& c) {
         for (int v : {100, 101}) c.push(v);
       },
       2, 100},
  };
  for (const auto& c : cases) {
    delegate = std::make_shared<RecordingDelegate>();
    delegate->mode = RecordingDelegate::Mode::hold;
    auto collator = make(0);
    collator->setQueueSize(c.queueSize);
    push(*collator, range(0, c.before));
    flushQueue->runAll();
    ASSERT_EQ(delegate->held.size(), 1u) << c.name;

    c.meanwhile(*collator);
    delegate->held[0](true);

    EXPECT_EQ(collator->count(), c.left) << c.name;
    EXPECT_THAT(delegate->didFlush, ElementsAre(true)) << c.name;
    delegate->mode = RecordingDelegate::Mode::fail;
    delegate->batches.clear();
    flushQueue->runAll();
    collator->flushAll();
    ASSERT_FALSE(delegate->batches.empty()) << c.name;
    EXPECT_EQ(delegate->batches.back().front(), c.firstLeft) << c.name;
  }
}

TEST_F(CollatorTest, ABatchWithoutAnAnswerCountsAsFailedAfterTheCompletionTimeout) {
  auto collator = make(120);
  collator->setTimeout(0);
  delegate->mode = RecordingDelegate::Mode::hold;
  push(*collator, range(0, 25));
  flushQueue->runAll();
  ASSERT_EQ(delegate->held.size(), 1u);

  timers.advance(119);
  EXPECT_TRUE(collator->isFlushing());
  collator->flushAll();  // in flight: ends at once
  EXPECT_EQ(delegate->batches.size(), 1u);

  timers.advance(1);
  EXPECT_FALSE(collator->isFlushing());
  EXPECT_EQ(collator->count(), 25);
  EXPECT_THAT(delegate->didFlush, IsEmpty());

  collator->flushAll();  // offered again
  ASSERT_EQ(delegate->batches.size(), 2u);
  EXPECT_EQ(delegate->batches[1], range(0, 25));

  // The first answer comes late: it changes nothing of the second flight, but its objects are
  // delivered and leave the queue. A late failure changes nothing at all.
  delegate->held[0](false);
  EXPECT_EQ(collator->count(), 25);
  delegate->held[0](true);
  EXPECT_EQ(collator->count(), 0);
  EXPECT_TRUE(collator->isFlushing());

  delegate->held[1](true);
  EXPECT_FALSE(collator->isFlushing());
  EXPECT_THAT(delegate->didFlush, ElementsAre(true));

  // The semaphore was signalled exactly once per flight: the next flush goes through.
  delegate->mode = RecordingDelegate::Mode::succeed;
  collator->push(1);
  collator->flushAll();
  EXPECT_EQ(delegate->batches.size(), 3u);
  EXPECT_EQ(collator->count(), 0);
}

TEST_F(CollatorTest, ADroppedCompletionCountsAsFailedAfterTheCompletionTimeout) {
  auto collator = make(120);
  collator->setTimeout(0);
  delegate->mode = RecordingDelegate::Mode::drop;
  push(*collator, range(0, 25));
  flushQueue->runAll();
  ASSERT_EQ(delegate->batches.size(), 1u);
  EXPECT_TRUE(collator->isFlushing());

  timers.advance(120);
  EXPECT_FALSE(collator->isFlushing());
  EXPECT_EQ(collator->count(), 25);

  delegate->mode = RecordingDelegate::Mode::succeed;
  collator->flushAll();
  ASSERT_EQ(delegate->batches.size(), 2u);
  EXPECT_EQ(delegate->batches[1], range(0, 25));
  EXPECT_EQ(collator->count(), 0);
}

TEST_F(CollatorTest, QueueSizeSetsTheCapacityAboveItsFloor) {
  struct Case {
    std::int64_t queueSize;
    int pushed;
    std::int64_t held;
  };
  const Case cases[] = {
      {300, 300, 300},
      {300, 301, 173},
      {100, 256, 256},
      {100, 257, 129},
  };
  for (const auto& c : cases) {
    auto collator = make(0);
    collator->setBatchSize(0);
    collator->setQueueSize(c.queueSize);
    push(*collator, range(0, c.pushed));
    EXPECT_EQ(collator->count(), c.held) << c.queueSize << "/" << c.pushed;
  }
}

}  // namespace
}  // namespace zanthe
