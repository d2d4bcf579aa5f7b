#include "legacy/engine/QLZantheQueues.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zanthe {
namespace {

// Counters touched only on their queue: ThreadSanitizer reports any access that the queue does
// not serialise, and a hop that waited for itself would hang the test.
TEST(QLZantheQueuesConcurrencyTest, NestedHopsFromManyThreadsRunOnceEachWithoutDeadlock) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  long engineCount = 0;
  long sensorsCount = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        QLDispatchZantheQueue([&] {
          ++engineCount;
          QLDispatchZantheQueue([&] { ++engineCount; });
          QLBeginDispatchZantheQueue([&] { ++engineCount; });
        });
        QLSensorsQueueExecute([&] {
          ++sensorsCount;
          QLSensorsQueueExecute([&] { ++sensorsCount; });
          QLBeginSensorsQueueExecute([&] { ++sensorsCount; });
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Everything queued asynchronously ran before these waits return.
  long engineSeen = 0;
  long sensorsSeen = 0;
  QLDispatchZantheQueue([&] { engineSeen = engineCount; });
  QLSensorsQueueExecute([&] { sensorsSeen = sensorsCount; });
  EXPECT_EQ(engineSeen, 3L * kThreads * kRounds);
  EXPECT_EQ(sensorsSeen, 3L * kThreads * kRounds);
}

}  // namespace
}  // namespace zanthe
