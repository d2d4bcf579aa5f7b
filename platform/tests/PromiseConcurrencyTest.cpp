/*
 * Runs promises on real queues, threads and system timers, where the order of events is not under
 * the test's control. Work settles a promise on one thread while callbacks are added or run on
 * another, and each test waits for the final promise before it reads results. Locals captured by
 * reference must outlive that wait.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/GlobalQueue.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Promise.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {
namespace {

// Upper limit in seconds for a wait, not a pause: a passing test goes on as soon as its promise
// settles.
constexpr double kPatience = 10.0;

TEST(PromiseConcurrencyTest, WorkStartsOnTheUserInitiatedQueueAndCallbacksRunOnMain) {
  auto main = MainQueue::shared();
  std::atomic<bool> workOnGlobal{false};
  bool callbackOnMain = false;  // written on the main queue, read by this (pumping) thread
  int value = 0;
  auto done = Promise<int>::async([&] {
                workOnGlobal = globalQueue(QualityOfService::userInitiated)->isCurrent();
                return 21;
              }).then([&](int v) {
    callbackOnMain = main->isCurrent();
    value = v * 2;
  });
  // This thread has to pump the main queue, because the callback runs there; a plain wait() here
  // would block the thread it needs.
  ASSERT_TRUE(main->runUntil([&] { return !done.isPending(); }, kPatience));
  EXPECT_TRUE(workOnGlobal);
  EXPECT_TRUE(callbackOnMain);
  EXPECT_EQ(value, 42);
}

TEST(PromiseConcurrencyTest, CallbacksAddedWhileSettlingOnAnotherThreadEachRunOnceInOrder) {
  auto queue = SerialQueue::create("test.promises");
  for (int round = 0; round < 50; ++round) {
    auto [promise, resolver] = Promise<int>::pending();
    std::vector<int> order;  // owned by `queue`
    // Races with the loop below, so callbacks may be added before, during or after the settling.
    // Fifty rounds give different interleavings a chance.
    std::thread settler([resolver = resolver] { resolver.fulfill(1); });
    std::vector<Promise<void>> chained;
    for (int i = 0; i < 20; ++i) {
      chained.push_back(promise.then([&order, i](int) { order.push_back(i); }, queue));
    }
    settler.join();
    // The callbacks hold a reference to order, so all of them must be done before the round ends
    // and destroys it.
    all(chained).wait();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    // Read on the queue that wrote it, so the vector is never touched by two threads at once.
    queue->sync([&] { ASSERT_EQ(order, expected) << "round " << round; });
  }
}

TEST(PromiseConcurrencyTest, AllOfParallelWorkWaitsForEveryPiece) {
  std::vector<Promise<int>> pieces;
  for (int i = 0; i < 32; ++i) {
    pieces.push_back(Promise<int>::async([i] { return i * i; }, globalQueue()));
  }
  auto squares = all(pieces).waitFor(kPatience);
  ASSERT_TRUE(squares.has_value());
  ASSERT_TRUE(squares->has_value());
  for (int i = 0; i < 32; ++i) EXPECT_EQ((**squares)[i], i * i);
}

TEST(PromiseConcurrencyTest, TimeoutAndRetryOnTheSystemTimers) {
  // The resolver is kept in a named variable because a promise whose resolvers are gone is
  // rejected at once, and the timeout would never be reached.
  auto [never, keep] = Promise<int>::pending();
  EXPECT_THROW(never.timeout(0.02).wait(), PromiseTimeoutError);

  std::atomic<int> calls{0};
  auto retried = retry(
      3, 0.01,
      [&] {
        // fetch_add returns the count before the call: 0 and 1 are rejected, 2 succeeds, which
        // makes three calls.
        return calls.fetch_add(1) < 2 ? Promise<int>::rejected(std::runtime_error("again"))
                                      : Promise<int>::fulfilled(5);
      },
      TimerService::system(), globalQueue());
  auto result = retried.waitFor(kPatience);
  ASSERT_TRUE(result.has_value());
  // The outer layer tells whether the wait ended in time, the inner one whether the promise was
  // fulfilled.
  EXPECT_EQ(**result, 5);
  EXPECT_EQ(calls.load(), 3);
}

}  // namespace
}  // namespace zanthe
