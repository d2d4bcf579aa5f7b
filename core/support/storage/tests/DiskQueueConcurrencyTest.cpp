/*
 * Runs four appending threads against one consumer on the same DiskQueue, then checks that each
 * element was handed out exactly once. The consumer pairs last with removeLast, and whatever it
 * leaves behind is drained after all threads have joined.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/support/storage/DiskQueue.hpp"
#include "testing/StorageFixtures.hpp"

namespace zanthe {
namespace {

TEST(DiskQueueConcurrencyTest, ConcurrentAppendsAndBatchesLoseNothing) {
  TemporaryCachesDirectory caches;
  auto queue = DiskQueue<StoredRecord>::create("concurrent").value();
  queue->setMaxSize(0);  // no trim: every element must survive
  constexpr int kThreads = 4;
  constexpr int kPerThread = 25;

  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // The numbers do not overlap between threads: thread 2 at i = 3 writes 2 * 25 + 3 = 53,
        // and together they cover 0 to 99.
        queue->append(StoredRecord{"w", t * kPerThread + i, 0});
      }
    });
  }
  // A consumer hands batches on and drops exactly them, while the writers go on.
  std::multiset<int> consumed;
  std::thread consumer([&] {
    for (int round = 0; round < 20; ++round) {
      for (const auto& r : queue->last(7)) consumed.insert(r.count);
      // If last gave only 3 elements, this must drop those 3 and not 7, or elements appended in
      // between would be lost unseen.
      queue->removeLast(7);
    }
  });
  for (auto& w : writers) w.join();
  consumer.join();
  // Reading consumed here needs both joins above: the consumer changes it without a lock.
  for (const auto& r : queue->last(kThreads * kPerThread)) consumed.insert(r.count);

  EXPECT_EQ(consumed.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (int i = 0; i < kThreads * kPerThread; ++i) EXPECT_EQ(consumed.count(i), 1u) << i;
}

}  // namespace
}  // namespace zanthe
