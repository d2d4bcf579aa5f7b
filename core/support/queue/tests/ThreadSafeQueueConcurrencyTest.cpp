#include <algorithm>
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
  ThreadSafeQueue<std::pair<int, int>> queue("test", 300);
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
      queue.setBufferSize(i % 2 == 0 ? 1000 : 300);
    }
  });
  std::thread reader([&] {
    while (!stop) {
      if (queue.count() > 1000) overCapacity = true;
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
  EXPECT_LE(queue.count(), std::max<std::int64_t>(queue.bufferSize(), 256));
}

}  // namespace
}  // namespace zanthe
