#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/queue/ThreadSafeQueue.hpp"

namespace zanthe {
namespace {

// Writers append, a reader reads, a trimmer removes from the front and changes the size, all at
// once. Each writer's surviving elements keep their order, and the capacity rule holds throughout.
TEST(ThreadSafeQueueConcurrencyTest, ConcurrentUseKeepsOrderAndCapacity) {
  // The trimmer switches the size between these two; the larger bounds the count throughout.
  constexpr std::int64_t kSmallSize = 300;
  constexpr std::int64_t kLargeSize = 1000;
  ThreadSafeQueue<std::pair<int, int>> queue("test", kSmallSize);
  constexpr int kWriters = 4;
  constexpr int kPerWriter = 2000;
  std::atomic<bool> stop{false};
  std::atomic<bool> overCapacity{false};

  std::vector<std::thread> workers;
  for (int w = 0; w < kWriters; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kPerWriter; ++i) {
        queue.append({w, i});
      }
    });
  }
  workers.emplace_back([&] {
    for (int i = 0; i < 200; ++i) {
      queue.removeFirst(3);
      queue.setBufferSize(i % 2 == 0 ? kLargeSize : kSmallSize);
    }
  });
  std::thread reader([&] {
    while (!stop) {
      if (queue.count() > kLargeSize) overCapacity = true;
      (void)queue.first(50);
      (void)queue.last();
    }
  });
  for (auto& t : workers) t.join();
  stop = true;
  reader.join();

  EXPECT_FALSE(overCapacity);
  std::vector<int> lastSeen(kWriters, -1);
  for (const auto& [writer, index] : queue.first(queue.count())) {
    EXPECT_GT(index, lastSeen[writer]);
    lastSeen[writer] = index;
  }
  // Not the last size set: a lowered size shrinks the buffer only at later appends, and the
  // writers may all have finished while the larger size was in force.
  EXPECT_LE(queue.count(), kLargeSize);
}

}  // namespace
}  // namespace zanthe
