/*
 * Runs the queues, dispatch group and semaphore with real threads to check exclusion, ordering,
 * inline nesting and error handling. Much of the shared data is deliberately plain and unlocked,
 * because the queue under test is what must protect it. Blocks capture locals by reference, so a
 * test waits for its blocks through a join, sync, group or semaphore before it reads results or
 * returns. Those waits mostly carry a time limit, so a stalled block shows up as a failed
 * expectation.
 */
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ConcurrentQueue.hpp"
#include "platform/DispatchGroup.hpp"
#include "platform/GlobalQueue.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Semaphore.hpp"
#include "platform/SerialQueue.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

// Upper bound on waits that only end early when the code under test is broken.
constexpr double kPatience = 10.0;

// Keeps a block running for a moment so that a missing exclusion shows as an overlap.
void spinBriefly() {
  for (int i = 0; i < 3; ++i) std::this_thread::yield();
}

// Order is promised only within one submitter, so each thread has its own list and the
// interleaving of the four is left open.
TEST(SerialQueueConcurrencyTest, RunsBlocksOneAtATimeInSubmissionOrderPerSubmitter) {
  auto queue = SerialQueue::create("test.serial");
  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  std::vector<std::vector<int>> seen(kThreads);  // owned by `queue`
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> submitters;
  for (int t = 0; t < kThreads; ++t) {
    submitters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue->async([&, t, i] {
          // fetch_add returns the count before the increment, so anything but 0 means another
          // block was still inside.
          if (inside.fetch_add(1) != 0) overlapped = true;
          spinBriefly();
          seen[t].push_back(i);
          inside.fetch_sub(1);
        });
      }
    });
  }
  // The joins come first so that all 1200 blocks are queued before the sync. A sync made earlier
  // would wait only for the blocks submitted by then.
  for (auto& s : submitters) s.join();
  queue->sync([] {});  // waits for every earlier block

  EXPECT_FALSE(overlapped);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "submitter " << t;
  }
}

TEST(SerialQueueConcurrencyTest, SyncWaitsForEarlierBlocksAndRunsExclusively) {
  auto queue = SerialQueue::create("test.serial");
  int value = 0;  // owned by `queue`
  // The counter is not atomic, so a total of 100 depends on the queue running these one at a time
  // and before the sync.
  for (int i = 0; i < 100; ++i) queue->async([&] { ++value; });
  int seen = -1;
  queue->sync([&] {
    EXPECT_TRUE(queue->isCurrent());
    seen = value;
  });
  EXPECT_EQ(seen, 100);
  EXPECT_FALSE(queue->isCurrent());
}

TEST(SerialQueueConcurrencyTest, NestedSyncsRunInlineInsteadOfDeadlocking) {
  auto a = SerialQueue::create("test.a");
  auto b = SerialQueue::create("test.b");
  std::vector<std::string> steps;  // touched only while `a` is held
  Semaphore done;
  a->async([&] {
    a->sync([&] { steps.push_back("a in a"); });
    b->sync([&] {
      EXPECT_TRUE(b->isCurrent());
      // `a` waits for this block, so a sync back onto it must not wait for `a` again.
      EXPECT_TRUE(a->isCurrent());
      a->sync([&] { steps.push_back("a in b in a"); });
    });
    done.signal();
  });
  // The outer block signals at its end, so a nested sync that waits for its own queue shows up
  // here as a timeout.
  ASSERT_TRUE(done.wait(kPatience));
  // Reading through the queue keeps to the rule that steps is touched only while a is held.
  a->sync([&] { EXPECT_EQ(steps, (std::vector<std::string>{"a in a", "a in b in a"})); });
}

TEST(SerialQueueConcurrencyTest, ThrowingBlocksDoNotStopTheQueue) {
  auto queue = SerialQueue::create("test.serial");
  // A sync has a waiting caller, so the exception reaches it. The async failure below has no such
  // receiver and must neither end the process nor keep the next block from running.
  EXPECT_THROW(queue->sync([] { throw std::runtime_error("sync failure"); }), std::runtime_error);
  queue->async([] { throw std::runtime_error("async failure"); });
  bool ran = false;
  queue->sync([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(SerialQueueConcurrencyTest, LastReferenceReleasedInsideItsOwnBlockLetsQueuedBlocksFinish) {
  auto queue = SerialQueue::create("test.serial");
  Semaphore released;
  Semaphore later;
  // The second reference lets the block drop the queue from within while this thread still needs
  // its own to submit more work.
  std::shared_ptr<SerialQueue> holder = queue;
  queue->async([&] {
    holder.reset();  // the last reference after `queue.reset()` below
    released.signal();
  });
  // Submitted while this thread still holds a reference, so it is already queued when the last one
  // goes and must still run.
  queue->async([&] { later.signal(); });
  std::weak_ptr<SerialQueue> weak = queue;
  queue.reset();
  EXPECT_TRUE(released.wait(kPatience));
  EXPECT_TRUE(later.wait(kPatience));
  EXPECT_TRUE(weak.expired());
}

TEST(ConcurrentQueueConcurrencyTest, BarrierWaitsForEarlierBlocksAndHoldsBackLaterOnes) {
  auto queue = ConcurrentQueue::create("test.concurrent");
  int shared = 0;  // read by plain blocks, written only by the barrier
  std::atomic<int> readers{0};
  std::atomic<bool> violated{false};
  // The -1 marks a slot whose block never ran. Each block writes only its own element, so parallel
  // blocks do not collide.
  std::vector<int> before(50, -1), after(50, -1);
  DispatchGroup group;
  for (int i = 0; i < 50; ++i) {
    // Entered before the submission, not inside the block, so the group cannot look empty while
    // blocks are still waiting to start. It counts 50 + 1 + 50 entries.
    group.enter();
    queue->async([&, i] {
      readers.fetch_add(1);
      spinBriefly();
      before[i] = shared;
      readers.fetch_sub(1);
      group.leave();
    });
  }
  group.enter();
  queue->asyncBarrier([&] {
    // This check and the one after the write catch earlier blocks that overlap the barrier. The
    // later blocks do not touch readers; one that ran too early would record 0 in after instead.
    if (readers.load() != 0) violated = true;
    spinBriefly();
    shared = 1;
    if (readers.load() != 0) violated = true;
    group.leave();
  });
  for (int i = 0; i < 50; ++i) {
    group.enter();
    queue->async([&, i] {
      after[i] = shared;
      group.leave();
    });
  }
  ASSERT_TRUE(group.wait(kPatience));
  EXPECT_FALSE(violated);
  EXPECT_EQ(before, std::vector<int>(50, 0));
  EXPECT_EQ(after, std::vector<int>(50, 1));
}

TEST(ConcurrentQueueConcurrencyTest, SyncReadsSeeSyncBarrierWritesFromManyThreads) {
  auto queue = ConcurrentQueue::create("test.concurrent");
  std::vector<int> items;  // owned by `queue`: written under barriers only
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t % 2 == 0) {
          queue->syncBarrier([&] {
            // Pushing twice makes the size odd only in the middle of a barrier, so a reader that
            // sees an odd size ran alongside a writer.
            items.push_back(i);
            items.push_back(i);
          });
        } else {
          queue->sync([&] {
            if (items.size() % 2 != 0) torn = true;
          });
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  std::size_t size = 0;
  queue->sync([&] { size = items.size(); });
  // Threads 0 and 2 write: 2 threads * 200 rounds * 2 items = 800.
  EXPECT_EQ(size, 800u);
  EXPECT_FALSE(torn);
}

TEST(ConcurrentQueueConcurrencyTest, PlainBlocksRunInParallel) {
  auto queue = ConcurrentQueue::create("test.concurrent");
  Semaphore first, second;
  std::atomic<bool> bothSaw{true};
  DispatchGroup group;
  // Each block waits for the other: this only ends if they run at the same time.
  group.async(queue, [&] {
    second.signal();
    if (!first.wait(kPatience)) bothSaw = false;
  });
  group.async(queue, [&] {
    first.signal();
    if (!second.wait(kPatience)) bothSaw = false;
  });
  // Longer than one block's own wait, so a block that gives up can still record the failure and
  // leave the group.
  ASSERT_TRUE(group.wait(2 * kPatience));
  EXPECT_TRUE(bothSaw);
}

TEST(ConcurrentQueueConcurrencyTest, SyncFromInsideItsOwnBlockRunsInline) {
  auto queue = ConcurrentQueue::create("test.concurrent");
  Semaphore done;
  int steps = 0;
  // The barrier block holds the queue exclusively, so a nested sync or barrier that queued up
  // behind it would never start.
  queue->asyncBarrier([&] {
    queue->sync([&] { ++steps; });
    queue->syncBarrier([&] { ++steps; });
    done.signal();
  });
  ASSERT_TRUE(done.wait(kPatience));
  // The signal is sent from inside the block, which may still be finishing, so steps is read under
  // a barrier of its own.
  queue->syncBarrier([&] { EXPECT_EQ(steps, 2); });
}

TEST(GlobalQueueConcurrencyTest, GrowsSoThatBlocksWaitingOnEachOtherAllFinish) {
  constexpr int kBlocks = 12;
  std::atomic<int> arrived{0};
  Semaphore allArrived;
  DispatchGroup group;
  for (int i = 0; i < kBlocks; ++i) {
    group.async(globalQueue(QualityOfService::userInitiated), [&] {
      // The last arrival sees 11 + 1 == 12 and signals once for each of the 12 waiters. A pool
      // stuck at fewer threads would never get that far.
      if (arrived.fetch_add(1) + 1 == kBlocks) {
        for (int j = 0; j < kBlocks; ++j) allArrived.signal();
      }
      EXPECT_TRUE(allArrived.wait(kPatience));
    });
  }
  EXPECT_TRUE(group.wait(2 * kPatience));
  EXPECT_EQ(globalQueue(QualityOfService::userInitiated),
            globalQueue(QualityOfService::userInitiated));
}

TEST(MainQueueConcurrencyTest, PumpRunsBlocksFromOtherThreadsInOrderAndIsCurrent) {
  auto main = MainQueue::shared();
  // The main queue is shared by the whole process, so blocks left by other tests are run off
  // first.
  main->runUntilIdle();
  std::vector<int> order;  // owned by the main queue
  std::thread producer([&] {
    for (int i = 0; i < 100; ++i) {
      main->async([&, i] {
        EXPECT_TRUE(main->isCurrent());
        order.push_back(i);
      });
    }
  });
  // The condition reads order without a lock, which relies on it being evaluated on the thread
  // that runs the blocks.
  EXPECT_TRUE(main->runUntil([&] { return order.size() == 100; }, kPatience));
  producer.join();
  std::vector<int> expected(100);
  for (int i = 0; i < 100; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(main->isCurrent());
}

TEST(MainQueueConcurrencyTest, SyncFromAnotherThreadRunsOnThePumpingThread) {
  auto main = MainQueue::shared();
  const auto pumpThread = std::this_thread::get_id();
  std::atomic<bool> returned{false};
  std::thread::id ranOn;
  std::thread caller([&] {
    main->sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_THROW(main->sync([] { throw std::runtime_error("main failure"); }), std::runtime_error);
    returned = true;
  });
  // Pumping has to come before the join: the caller is blocked in sync until this thread runs its
  // block, so joining first would hang both.
  EXPECT_TRUE(main->runUntil([&] { return returned.load(); }, kPatience));
  caller.join();
  EXPECT_EQ(ranOn, pumpThread);
}

TEST(MainQueueConcurrencyTest, SyncOnThePumpingThreadRunsInlineAndRunUntilIdleCounts) {
  auto main = MainQueue::shared();
  main->runUntilIdle();
  int steps = 0;
  main->async([&] {
    main->sync([&] { ++steps; });
    main->async([&] { ++steps; });
  });
  // The outer block and the async block it adds make two. The nested sync runs inline as part of
  // the outer block and is not counted.
  EXPECT_EQ(main->runUntilIdle(), 2u);
  EXPECT_EQ(steps, 2);
  // The condition never holds, so this returns false once the time limit has passed.
  EXPECT_FALSE(main->runUntil([] { return false; }, 0.01));
}

TEST(DispatchGroupConcurrencyTest, NotifiesOnceAllWorkHasLeft) {
  DispatchGroup group;
  auto notifyOn = std::make_shared<ManualExecutor>();
  std::atomic<int> finished{0};
  // Without this hold the group could run empty between two submissions and notify too early. It
  // also makes the zero-second wait below certain to fail.
  group.enter();  // held until every async block was submitted
  for (int i = 0; i < 20; ++i) {
    group.async(globalQueue(), [&] { finished.fetch_add(1); });
  }
  group.notify(notifyOn, [&] { EXPECT_EQ(finished.load(), 20); });
  EXPECT_FALSE(group.wait(0.0));
  EXPECT_EQ(notifyOn->pendingCount(), 0u);
  group.leave();
  ASSERT_TRUE(group.wait(kPatience));
  // The manual executor keeps the notification until runAll, so a count of 1 shows that it was
  // posted once, and by the time the wait returned.
  EXPECT_EQ(notifyOn->runAll(), 1u);

  group.notify(notifyOn, [] {});  // already empty: posted at once
  EXPECT_EQ(notifyOn->pendingCount(), 1u);
  // The group is empty again, so this leave has no matching enter.
  EXPECT_THROW(group.leave(), std::logic_error);
}

TEST(SemaphoreConcurrencyTest, CountsSignalsAndTimesOut) {
  // The starting count of 1 lets the first wait through and leaves nothing for the second.
  Semaphore semaphore(1);
  EXPECT_TRUE(semaphore.wait(0.0));
  EXPECT_FALSE(semaphore.wait(0.0));
  std::thread signaller([&] {
    semaphore.signal();
    semaphore.signal();
  });
  // The two signals add up even if both come before anyone waits, so exactly two waits succeed and
  // the last one times out.
  EXPECT_TRUE(semaphore.wait(kPatience));
  EXPECT_TRUE(semaphore.wait(kPatience));
  signaller.join();
  EXPECT_FALSE(semaphore.wait(0.01));
}

}  // namespace
}  // namespace zanthe
