/*
 * Checks the process-wide sensors queue: a begin call only queues its block, while an execute call
 * returns after the block has run on the queue. Each test ends by setting null, so later tests
 * start from a default queue made on demand.
 */
#include "core/scheduling/QLSensorsQueue.hpp"

#include <gtest/gtest.h>

#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

TEST(QLSensorsQueueTest, BeginQueuesAndReturnsAtOnce) {
  auto queue = std::make_shared<ManualExecutor>();
  QLSensorsQueue::setSharedQueue(queue);
  int runs = 0;
  QLBeginSensorsQueueExecute([&] { ++runs; });
  // An empty block is not queued, so `runAll` below counts one task, not two.
  QLBeginSensorsQueueExecute({});
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(queue->runAll(), 1u);
  EXPECT_EQ(runs, 1);
  QLSensorsQueue::setSharedQueue(nullptr);
}

TEST(QLSensorsQueueTest, DefaultQueueIsMadeOnceAndExecuteWaits) {
  QLSensorsQueue::setSharedQueue(nullptr);
  auto first = QLSensorsQueue::sharedQueue();
  EXPECT_EQ(first, QLSensorsQueue::sharedQueue());
  EXPECT_EQ(first->label(), QLSensorsQueue::kLabel);
  bool ran = false;
  QLSensorsQueueExecute([&] { ran = first->isCurrent(); });
  EXPECT_TRUE(ran);
  QLSensorsQueue::setSharedQueue(nullptr);
}

}  // namespace
}  // namespace zanthe
