/*
 * Checks the queue's capacity rule, its clamped reads and removals, and its behaviour when empty,
 * all on one thread. Elements are mostly rising integers, so the value at the front tells how many
 * have been dropped.
 */
#include "core/support/queue/ThreadSafeQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void appendRange(ThreadSafeQueue<int>& queue, int from, int to) {
  for (int i = from; i < to; ++i) queue.append(i);
}

TEST(ThreadSafeQueueTest, FullAppendDropsExactlyTheOldest128) {
  // Sizes below 256 act as 256. With size 10, the 257th append finds 256 elements, drops 128 and
  // adds one: 129 are left and the oldest is 128. In the last case the buffer is full again after
  // 384 appends, so the 385th drops a second 128 and the oldest is 256.
  struct Case {
    std::int64_t bufferSize;
    int appends;
    std::int64_t expectedCount;
    int expectedOldest;  // value of the oldest element left; values are 0, 1, 2, ...
  } cases[] = {
      {10, 256, 256, 0},     {10, 257, 129, 128},     {0, 257, 129, 128},
      {-5, 257, 129, 128},   {300, 300, 300, 0},      {300, 301, 173, 128},
      {8192, 8192, 8192, 0}, {8192, 8193, 8065, 128}, {256, 256 + 128 + 1, 129, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bufferSize " << c.bufferSize << ", " << c.appends);
    ThreadSafeQueue<int> queue("test", c.bufferSize);
    appendRange(queue, 0, c.appends);
    EXPECT_EQ(queue.count(), c.expectedCount);
    EXPECT_THAT(queue.first(1), ElementsAre(c.expectedOldest));
    EXPECT_EQ(queue.last(), c.appends - 1);
  }
}

TEST(ThreadSafeQueueTest, DefaultCapacityIs8192) {
  ThreadSafeQueue<int> queue("test");
  EXPECT_EQ(queue.bufferSize(), 8192);
  appendRange(queue, 0, 8193);
  // The last append leaves 8192 - 128 + 1 = 8065.
  EXPECT_EQ(queue.count(), 8065);
}

TEST(ThreadSafeQueueTest, LoweredSizeShrinksBy127PerAppend) {
  ThreadSafeQueue<int> queue("test", 1000);
  appendRange(queue, 0, 1000);
  queue.setBufferSize(256);
  // Lowering the size drops nothing by itself; only appends shrink the buffer.
  EXPECT_EQ(queue.count(), 1000);
  std::vector<std::int64_t> counts;
  for (int i = 0; i < 7; ++i) {
    queue.append(1000 + i);
    counts.push_back(queue.count());
  }
  // Each append over the limit drops 128 and adds one: 1000 becomes 873, and so on down to 238.
  // That is below 256, so the seventh append only adds, giving 239.
  EXPECT_THAT(counts, ElementsAre(873, 746, 619, 492, 365, 238, 239));
}

TEST(ThreadSafeQueueTest, RaisedSizeLetsTheBufferGrow) {
  ThreadSafeQueue<int> queue("test", 10);
  appendRange(queue, 0, 200);
  // The 200 elements fit because size 10 still means a capacity of 256; raised before that is
  // reached, the buffer grows to 1000 without a drop.
  queue.setBufferSize(1000);
  appendRange(queue, 200, 1000);
  EXPECT_EQ(queue.count(), 1000);
  EXPECT_THAT(queue.first(1), ElementsAre(0));
}

TEST(ThreadSafeQueueTest, FirstAndRemoveFirstClampTheirCount) {
  ThreadSafeQueue<int> queue("test");
  appendRange(queue, 0, 5);
  EXPECT_THAT(queue.first(0), IsEmpty());
  EXPECT_THAT(queue.first(-3), IsEmpty());
  EXPECT_THAT(queue.first(2), ElementsAre(0, 1));
  // Asking for more than is held gives all five, and reading removes nothing.
  EXPECT_THAT(queue.first(9), ElementsAre(0, 1, 2, 3, 4));

  queue.removeFirst(0);
  queue.removeFirst(-1);
  EXPECT_EQ(queue.count(), 5);
  queue.removeFirst(2);
  EXPECT_THAT(queue.first(9), ElementsAre(2, 3, 4));
  queue.removeFirst(9);
  EXPECT_EQ(queue.count(), 0);
}

TEST(ThreadSafeQueueTest, LastAndRemoveAllOnEmptyAndFull) {
  ThreadSafeQueue<std::string> queue("test");
  EXPECT_EQ(queue.last(), std::nullopt);
  queue.append("a");
  queue.append("b");
  EXPECT_EQ(queue.last(), "b");
  queue.removeAll();
  EXPECT_EQ(queue.count(), 0);
  EXPECT_THAT(queue.first(5), IsEmpty());
  EXPECT_EQ(queue.last(), std::nullopt);
  // `removeAll` leaves the queue usable.
  queue.append("c");
  EXPECT_THAT(queue.first(5), ElementsAre("c"));
}

}  // namespace
}  // namespace zanthe
