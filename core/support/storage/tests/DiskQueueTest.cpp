/*
 * Exercises DiskQueue, which keeps one JSON file per element and orders them by the number in the
 * file name. A manual clock decides those numbers and manual timers decide when a delayed trim
 * runs, so the tests never wait. The recurring pattern is append, then last to obtain a batch of
 * the oldest elements, then removeLast to drop that batch. The tests also change files directly
 * and reopen the queue to show what is read from disk and what the object merely remembers.
 */
#include "core/support/storage/DiskQueue.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/StorageFixtures.hpp"

namespace zanthe {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using Queue = DiskQueue<StoredRecord>;

// The count equals the argument, so a list of counts is enough to identify elements and their
// order.
StoredRecord record(int i) {
  return StoredRecord{std::string("r") += std::to_string(i), i, 0.5};
}

std::vector<int> counts(const std::vector<StoredRecord>& records) {
  std::vector<int> out;
  for (const auto& r : records) out.push_back(r.count);
  return out;
}

class DiskQueueTest : public testing::Test {
 protected:
  // The queue's delayed trim goes through the current scheduler. Immediate executors run its work
  // inline, so a trim is finished when timers_.advance returns.
  void SetUp() override {
    auto inline_ = std::make_shared<ImmediateExecutor>();
    Scheduler::setCurrent(
        std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers_, inline_, inline_}));
  }
  // The scheduler holds a pointer to timers_, so it is taken out of its global place before the
  // fixture's members are destroyed.
  void TearDown() override { Scheduler::setCurrent(nullptr); }

  std::shared_ptr<Queue> open(std::string_view name = "events") {
    return Queue::create(name, clock_).value();
  }
  std::vector<std::string> fileNames(const fs::path& dir) const {
    std::vector<std::string> out;
    for (const auto& p : DiskUtil::listSubPaths(dir)) out.push_back(p.filename());
    return out;
  }
  // Both ends are included. Each append is followed by a step of one millisecond, so neighbouring
  // names lie 1000 microseconds apart unless the queue has to count on from a later number.
  void appendAll(Queue& queue, int from, int to) {
    for (int i = from; i <= to; ++i) {
      queue.append(record(i));
      clock_.advance(0.001);
    }
  }

  TemporaryCachesDirectory caches_;
  // Must stay declared before timers_, which is constructed from it.
  ManualClock clock_;
  ManualTimerService timers_{clock_};
};

TEST_F(DiskQueueTest, FilesAreNamedByMicrosecondsSinceTwoThousandOne) {
  auto queue = open();
  EXPECT_EQ(queue->path(), caches_.path() / "queues" / "events");
  // The clock has not moved yet, so the name is its starting time: 599529600 s times 1,000,000.
  queue->append(record(1));
  // 2020-01-01T00:00:00Z is 599529600 s after 2001-01-01.
  EXPECT_THAT(fileNames(queue->path()), ElementsAre("599529600000000.json"));
  EXPECT_EQ(readRawFile(queue->path() / "599529600000000.json"),
            R"({"name":"r1","count":1,"ratio":0.5})");
  EXPECT_EQ(queue->count(), 1);
}

// Names taken straight from the clock would fail twice: element 2 would overwrite element 1, and
// element 3, 3,600,000,000 microseconds earlier, would sort to the front. The queue therefore
// gives each append a number above the last one used.
TEST_F(DiskQueueTest, AppendsInOneMicrosecondOrWithTheClockSetBackKeepTheirOrder) {
  auto queue = open();
  queue->append(record(1));
  queue->append(record(2));  // same microsecond
  clock_.setNow(clock_.now().adding(-3600));
  queue->append(record(3));  // clock set back an hour
  EXPECT_THAT(counts(queue->last(10)), ElementsAre(1, 2, 3));
  EXPECT_EQ(queue->count(), 3);
}

TEST_F(DiskQueueTest, ElementsComeBackInAppendOrderAcrossRestarts) {
  appendAll(*open(), 1, 3);
  auto reopened = open();
  EXPECT_EQ(reopened->count(), 3);
  appendAll(*reopened, 4, 5);
  EXPECT_THAT(counts(open()->last(10)), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(DiskQueueTest, OrderIsByTimeNotByTextAndHiddenFilesAreIgnored) {
  auto queue = open();
  // As text "10.json" comes before "9.json", so only a comparison of the numbers yields 9, 10.
  writeRawFile(queue->path() / "10.json", record(10).encode().dump());
  writeRawFile(queue->path() / "9.json", record(9).encode().dump());
  writeRawFile(queue->path() / ".9.json.tmp-abc", record(99).encode().dump());
  // The files were written past the queue, and opening again makes it count them. The hidden one
  // survives because "abc" does not have the form of a temporary's ending.
  queue = open();
  EXPECT_EQ(queue->count(), 2);
  EXPECT_THAT(counts(queue->last(5)), ElementsAre(9, 10));
  queue->removeAll();
  EXPECT_EQ(queue->count(), 0);
  EXPECT_TRUE(fs::exists(queue->path() / ".9.json.tmp-abc"));
}

TEST_F(DiskQueueTest, NamesBeyondTheQueuesRangeAreNoElements) {
  const fs::path dir = caches_.path() / "queues" / "events";
  fs::create_directories(dir);
  // One name holds the largest signed 64-bit number, one lies a single step above the queue's
  // largest number, 4611686018427387904, and one is negative.
  const char* crafted[] = {"9223372036854775807.json", "4611686018427387905.json", "-5.json"};
  for (const char* name : crafted) writeRawFile(dir / name, record(99).encode().dump());
  // Two below the largest number.
  writeRawFile(dir / "4611686018427387902.json", record(0).encode().dump());
  // Created before the queue because the three warnings are logged while it opens.
  LogCapture log;
  auto queue = open();
  EXPECT_EQ(queue->count(), 1);
  EXPECT_EQ(log.messages("Storage").size(), 3u);
  // The next numbers count on from the largest in range, in order, up to the largest; then
  // appends are refused rather than overflow.
  appendAll(*queue, 1, 3);
  EXPECT_EQ(queue->count(), 3);
  EXPECT_EQ(log.messages("Storage").size(), 4u);
  EXPECT_THAT(counts(queue->last(10)), ElementsAre(0, 1, 2));
  EXPECT_TRUE(fs::exists(dir / "4611686018427387904.json"));
  queue->removeLast(10);
  EXPECT_EQ(queue->count(), 0);
  for (const char* name : crafted) EXPECT_TRUE(fs::exists(dir / name)) << name;
  open();
  EXPECT_EQ(log.messages("Storage").size(), 7u);  // once more for each, at the next opening
}

TEST_F(DiskQueueTest, ATemporaryLeftByAnEndedProcessGoesWhenTheQueueOpens) {
  const fs::path dir = caches_.path() / "queues" / "events";
  fs::create_directories(dir);
  // Yields the id of a process that has ended and been reaped, so the temporary below has no
  // living writer.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string left = ".5.json.tmp-" + std::to_string(child) + "-q1W2e3";
  writeRawFile(dir / left, record(5).encode().dump());
  auto queue = open();
  EXPECT_FALSE(fs::exists(dir / left));
  EXPECT_EQ(queue->count(), 0);
}

TEST_F(DiskQueueTest, LastTakesTheOldestAndIgnoresNonPositiveCounts) {
  auto queue = open();
  appendAll(*queue, 1, 4);
  // Plants a wrong count to show which calls count again. Requests for 0 or -1 return early and
  // leave 42, while last(2) reads the directory and corrects it to 4.
  queue->setCount(42);
  EXPECT_THAT(queue->last(0), IsEmpty());
  EXPECT_THAT(queue->last(-1), IsEmpty());
  EXPECT_EQ(queue->count(), 42);
  EXPECT_THAT(counts(queue->last(2)), ElementsAre(1, 2));
  EXPECT_EQ(queue->count(), 4);
  EXPECT_THAT(counts(queue->last(10)), ElementsAre(1, 2, 3, 4));
}

TEST_F(DiskQueueTest, DamagedElementIsDroppedAndNothingUnsentIsRemoved) {
  auto queue = open();
  appendAll(*queue, 1, 4);
  const auto files = DiskUtil::listSubPaths(queue->path());
  writeRawFile(files[1], "{\"name\":");  // element 2, half written

  // A damaged element does not use up a place in the batch: element 2 is deleted and the search
  // goes on to 3. The batch to be removed later is therefore 1 and 3.
  EXPECT_THAT(counts(queue->last(2)), ElementsAre(1, 3));
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_EQ(queue->count(), 3);
  appendAll(*queue, 5, 5);  // arrives while the batch is on its way
  queue->removeLast(2);
  EXPECT_THAT(counts(queue->last(10)), ElementsAre(4, 5));
  EXPECT_EQ(queue->count(), 2);
}

TEST_F(DiskQueueTest, RemoveLastDropsOnlyWhatTheBatchHeld) {
  auto queue = open();
  appendAll(*queue, 1, 3);
  EXPECT_THAT(counts(queue->last(5)), ElementsAre(1, 2, 3));
  appendAll(*queue, 4, 4);
  queue->removeLast(5);  // three were handed on; the fourth was not
  EXPECT_THAT(counts(queue->last(5)), ElementsAre(4));

  queue->removeLast(1);  // batch used up: the oldest
  EXPECT_EQ(queue->count(), 0);

  // An empty batch is still a batch. The queue remembers that nothing was handed on, so the
  // removal below spares element 5, unlike a removal with no batch at all.
  EXPECT_THAT(queue->last(5), IsEmpty());
  appendAll(*queue, 5, 5);
  queue->removeLast(5);  // the batch held nothing, so nothing goes
  EXPECT_THAT(counts(queue->last(5)), ElementsAre(5));
}

TEST_F(DiskQueueTest, RemoveLastWithoutABatchTakesTheOldest) {
  auto queue = open();
  appendAll(*queue, 1, 3);
  queue->removeLast(1);
  EXPECT_THAT(counts(queue->last(5)), ElementsAre(2, 3));
  // The batch is remembered in the object and not on disk, so reopening forgets that 2 and 3 were
  // handed out. Asking for 10 then takes the two that exist.
  queue = open();
  queue->removeLast(10);
  EXPECT_EQ(queue->count(), 0);
  EXPECT_THAT(fileNames(queue->path()), IsEmpty());
}

TEST_F(DiskQueueTest, CountGrowsOnlyWhenTheWriteSucceeds) {
  LogCapture log;
  auto queue = open();
  appendAll(*queue, 1, 1);
  // With its folder gone the write must fail. The count stays at 1 although that file has gone as
  // well, and only the next last corrects it to 0.
  fs::remove_all(queue->path());
  queue->append(record(2));
  EXPECT_EQ(queue->count(), 1);
  ASSERT_EQ(log.messages("Storage").size(), 1u);
  EXPECT_THAT(log.messages("Storage")[0], testing::StartsWith("Unable to write "));

  // An unreadable directory behaves as empty.
  EXPECT_THAT(queue->last(5), IsEmpty());
  EXPECT_EQ(queue->count(), 0);
}

TEST_F(DiskQueueTest, EntriesThatCannotBeResolvedAreLoggedNeverThrown) {
  using internal::DiskQueueFiles;
  LogCapture log;
  auto queue = open();
  appendAll(*queue, 1, 1);
  // Links to themselves, so every look at them fails with ELOOP: one at the front of the queue,
  // one where the next append's name falls.
  const fs::path front = queue->path() / DiskQueueFiles::fileName(0);
  const fs::path next =
      queue->path() / DiskQueueFiles::fileName(DiskQueueFiles::microseconds(clock_.now()));
  fs::create_symlink(front, front);
  fs::create_symlink(next, next);

  EXPECT_NO_THROW(queue->append(record(2)));
  std::vector<StoredRecord> batch;
  EXPECT_NO_THROW(batch = queue->last(5));
  // Element 2 is stored although a broken link stood at its name, and the unreadable front entry
  // costs the batch nothing.
  EXPECT_THAT(counts(batch), ElementsAre(1, 2));
  EXPECT_EQ(queue->count(), 3);  // the unreadable entry is kept, and counted
  EXPECT_THAT(log.messages("Storage"), Not(IsEmpty()));
}

// The delay is 5 s, counted from the latest append over the cap. The first 4.9 s lead to nothing
// because append 7 starts the wait anew; after another 4.9 s all seven remain, and 0.2 s more
// completes it. Trimming 7 to 5 drops the oldest, 1 and 2.
TEST_F(DiskQueueTest, TrimRunsTrimDelayAfterTheLastOverCapAppend) {
  auto queue = open();
  queue->setMaxSize(5);
  appendAll(*queue, 1, 6);
  timers_.advance(4.9);
  EXPECT_EQ(queue->count(), 6);
  appendAll(*queue, 7, 7);  // pushes the trim back
  timers_.advance(4.9);
  EXPECT_EQ(queue->count(), 7);
  timers_.advance(0.2);
  EXPECT_EQ(queue->count(), 5);
  EXPECT_THAT(counts(queue->last(10)), ElementsAre(3, 4, 5, 6, 7));
}

TEST_F(DiskQueueTest, AppendWithinTheCapCancelsAPendingTrim) {
  auto queue = open();
  queue->setMaxSize(3);
  appendAll(*queue, 1, 4);  // over the cap: trim pending
  queue->removeLast(2);     // back within it
  appendAll(*queue, 5, 5);  // count 3: cancels the trim
  timers_.advance(60);
  EXPECT_THAT(counts(queue->last(10)), ElementsAre(3, 4, 5));
}

TEST_F(DiskQueueTest, FullQueueAtConstructionWaitsForTheNextAppend) {
  {
    auto filler = open();
    filler->setMaxSize(0);
    appendAll(*filler, 1, 12);
  }
  auto queue = open();
  // Neither opening with 12 elements nor lowering the cap to 10 starts a trim. Append 13 does, and
  // 13 - 10 = 3 takes away elements 1 to 3.
  queue->setMaxSize(10);
  EXPECT_EQ(queue->count(), 12);
  timers_.advance(60);
  EXPECT_EQ(DiskUtil::listSubPaths(queue->path()).size(), 12u);
  appendAll(*queue, 13, 13);
  timers_.advance(5);
  EXPECT_THAT(counts(queue->last(20)), ElementsAre(4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
}

TEST_F(DiskQueueTest, TrimToSizeHonoursTheCap) {
  auto queue = open();
  appendAll(*queue, 1, 3);
  queue->setMaxSize(3);
  // A false count shows that the trim goes by the files: three files fit a cap of 3, so nothing is
  // deleted whatever the count says.
  queue->setCount(99);
  queue->trimToSize();
  EXPECT_EQ(queue->count(), 99);  // nothing to trim: count untouched
  EXPECT_EQ(DiskUtil::listSubPaths(queue->path()).size(), 3u);
  // Called directly, trimToSize takes a cap of 0 literally and empties the queue, although the
  // same cap keeps appends from trimming in the concurrency test.
  queue->setMaxSize(0);
  queue->trimToSize();
  EXPECT_EQ(queue->count(), 0);
  EXPECT_THAT(fileNames(queue->path()), IsEmpty());
}

TEST_F(DiskQueueTest, DestroyedQueueCancelsItsPendingTrim) {
  auto queue = open();
  queue->setMaxSize(1);
  appendAll(*queue, 1, 2);
  // Copied first, since the queue cannot be asked for its path once it is destroyed.
  const fs::path dir = queue->path();
  queue.reset();
  timers_.advance(10);
  EXPECT_EQ(DiskUtil::listSubPaths(dir).size(), 2u);
}

TEST_F(DiskQueueTest, ConstructionRejectsNamesThatLeaveTheFolder) {
  // "../dictionaries" would lead out of "queues" into the neighbouring folder where dictionaries
  // keep their files.
  for (std::string_view bad : {"", "..", "a/b", "../dictionaries"}) {
    EXPECT_FALSE(Queue::create(bad, clock_).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zanthe
