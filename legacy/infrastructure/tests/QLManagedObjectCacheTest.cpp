/*
 * Covers chained object caches and the helper that turns an asynchronous completion into a return
 * value. In the chain a put goes from head to tail, a miss at the head is answered by the tail,
 * and each level tells its own observer what it did. The later tests put storage behind a
 * ManualExecutor, whose work runs only when runAll is called, so they control which thread
 * completes an operation and can show what happens when a caller blocks the very queue it waits
 * for.
 */
#include "legacy/infrastructure/caches/QLManagedObjectCache.hpp"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "legacy/infrastructure/caches/QLSynchronizeAction.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;

class Device : public QLClass<Device, QLManagedObject> {
 public:
  static constexpr std::string_view kClassName = "TestDevice";
  using QLClass::QLClass;
  std::string name;
  // The base part is updated first, then the name. The cast is unchecked, so other must be a
  // Device; in these tests a Fence with the same ID is held apart by its type and does not reach
  // this method.
  void updateWith(const QLManagedObject& other) override {
    QLManagedObject::updateWith(other);
    name = static_cast<const Device&>(other).name;
  }
};

class Fence : public QLClass<Fence, QLManagedObject> {
 public:
  static constexpr std::string_view kClassName = "TestFence";
  using QLClass::QLClass;
};

const QLManagedObjectType& deviceType() {
  return QLManagedObjectType::of<Device>();
}

// Records notifications as text, so that one comparison shows their kind, key and order. A put of
// null would be logged as "nil" and show up as an unexpected event, whereas a removal must come
// with an object.
class Log : public QLPManagedObjectCacheObserver {
 public:
  std::vector<std::string> events;
  void cacheDidPutObject(QLManagedObjectCache&,
                         const std::shared_ptr<QLManagedObject>& o) override {
    events.push_back("put " + (o ? QLCacheKeyOf(*o) : std::string("nil")));
  }
  void cacheDidRemoveObject(QLManagedObjectCache&,
                            const std::shared_ptr<QLManagedObject>& o) override {
    events.push_back("remove " + QLCacheKeyOf(*o));
  }
};

// A chain of two empty levels with one log each, so that a test can tell which level acted. Only
// the head is told about the link; the tail learns of its predecessor from that call.
class ChainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    head->setNextCache(tail);
    head->addObserver(headLog);
    tail->addObserver(tailLog);
  }
  std::shared_ptr<QLDictionaryManagedObjectCache> head = QLDictionaryManagedObjectCache::create();
  std::shared_ptr<QLDictionaryManagedObjectCache> tail = QLDictionaryManagedObjectCache::create();
  std::shared_ptr<Log> headLog = std::make_shared<Log>();
  std::shared_ptr<Log> tailLog = std::make_shared<Log>();
};

TEST_F(ChainFixture, LinksKnowTheirEnds) {
  EXPECT_TRUE(head->isHead());
  EXPECT_FALSE(head->isTail());
  EXPECT_EQ(tail->previousCache(), head);
  EXPECT_EQ(tail->headCache(), head);
  EXPECT_EQ(head->tailCache(), tail);
}

// The put returns the object that the level holds, and the tail gets the same pointer, not a copy.
// Each level notifies once.
TEST_F(ChainFixture, PutIsHeldAndPassedOnWithNotifications) {
  auto d = std::make_shared<Device>("d1");
  EXPECT_EQ(head->put(d), d);
  EXPECT_EQ(tail->getByType(deviceType(), "d1"), d);
  EXPECT_THAT(headLog->events, ElementsAre("put d1"));
  EXPECT_THAT(tailLog->events, ElementsAre("put d1"));
}

// The callback must run even though there is nothing to store, or a caller waiting for it would be
// stuck. It is checked straight after the call, so this cache completes before beginPut returns.
TEST_F(ChainFixture, PutOfNothingTellsNobodyAndPassesNothingOn) {
  bool called = false;
  head->beginPut(nullptr, [&](auto held) {
    called = true;
    EXPECT_EQ(held, nullptr);
  });
  EXPECT_TRUE(called);
  EXPECT_TRUE(headLog->events.empty());
  EXPECT_TRUE(tailLog->events.empty());
}

// getByType asks further down the chain, while count and containsType look at their own level
// only. That is why the head returns the object and still reports that it holds nothing.
TEST_F(ChainFixture, MissFallsBackWithoutCopying) {
  auto d = std::make_shared<Device>("d1");
  tail->put(d);
  EXPECT_EQ(head->getByType(deviceType(), "d1"), d);
  EXPECT_EQ(head->count(), 0u);
  EXPECT_FALSE(head->containsType(deviceType(), "d1"));
  EXPECT_TRUE(tail->contains(*d));
}

// The third argument asks for a placeholder when no level has the object. The tail creates it with
// the requested type and ID and stores it, so the next lookup gives the same pointer; the head
// passes it through without keeping it.
TEST_F(ChainFixture, PlaceholdersOnlyAtTheTail) {
  EXPECT_EQ(head->getByType(deviceType(), "none", false), nullptr);
  auto made = head->getByType(deviceType(), "new", true);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->ID(), "new");
  EXPECT_TRUE(dynamic_cast<Device*>(made.get()));
  EXPECT_EQ(head->count(), 0u);
  EXPECT_EQ(tail->getByType(deviceType(), "new"), made);
  EXPECT_THAT(tailLog->events, ElementsAre("put new"));
}

// A removal travels on only from a level that held the object. The first one finds nothing at the
// head and leaves the tail's copy alone; after the put has filled both levels, the second clears
// both. The tail logs two puts because the repeated one is announced again.
TEST_F(ChainFixture, RemovalOfWhatThisLevelLacksTouchesNothing) {
  auto d = std::make_shared<Device>("d1");
  tail->put(d);
  EXPECT_EQ(head->removeByType(deviceType(), "d1"), nullptr);
  EXPECT_EQ(tail->getByType(deviceType(), "d1"), d);
  head->put(d);
  EXPECT_EQ(head->removeByType(deviceType(), "d1"), d);
  EXPECT_EQ(tail->getByType(deviceType(), "d1"), nullptr);
  EXPECT_THAT(headLog->events, ElementsAre("put d1", "remove d1"));
  EXPECT_THAT(tailLog->events, ElementsAre("put d1", "put d1", "remove d1"));
}

// Objects are keyed by type and ID, so a Device and a Fence named x count as two. A second put
// under a held key updates the held object and returns it instead of the new one, which keeps
// pointers handed out earlier up to date.
TEST_F(ChainFixture, TypesAreSeparateAndARePutUpdatesTheHeldObject) {
  auto d = std::make_shared<Device>("x");
  d->name = "old";
  tail->put(d);
  tail->put(std::make_shared<Fence>("x"));
  auto again = std::make_shared<Device>("x");
  again->name = "new";
  EXPECT_EQ(tail->put(again), d);
  EXPECT_EQ(d->name, "new");
  EXPECT_EQ(tail->count(), 2u);
  EXPECT_EQ(tail->allObjectsOfType(QLManagedObjectType::of<Fence>()).size(), 1u);
  tail->clear();
  EXPECT_EQ(tail->count(), 0u);
}

// A level whose storage completes later, on a queue of its own.
class QueuedLevel final : public QLASynchronousManagedObjectCache {
 public:
  static std::shared_ptr<QueuedLevel> create(std::shared_ptr<ManualExecutor> queue) {
    // The constructor is private, which rules out make_shared, so the object is created with new
    // inside the class.
    return std::shared_ptr<QueuedLevel>(new QueuedLevel(std::move(queue)));
  }
  void beginPutInternal(const ObjectPtr& object, ObjectCallback callback) override {
    // The callback runs on whichever thread runs the queue. The queued block refers to the level
    // through a plain this, as in the two methods below, so the level has to live until the queue
    // has run.
    queue_->async([this, object, callback] { callback(memory_->putInternal(object)); });
  }
  void beginGetInternalWithType(const QLManagedObjectType& type, const std::string& id,
                                ObjectCallback callback) override {
    queue_->async([this, type, id, callback] { callback(memory_->getInternalWithType(type, id)); });
  }
  void beginRemoveInternalWithType(const QLManagedObjectType& type, const std::string& id,
                                   ObjectCallback callback) override {
    queue_->async(
        [this, type, id, callback] { callback(memory_->removeInternalWithType(type, id)); });
  }

 private:
  // The base gets a copy of the pointer and the member takes it by move. Bases are initialised
  // before members, so moving in the base's argument would leave queue_ null.
  explicit QueuedLevel(std::shared_ptr<ManualExecutor> queue)
      : QLASynchronousManagedObjectCache(queue), queue_(std::move(queue)) {}
  std::shared_ptr<ManualExecutor> queue_;
  std::shared_ptr<QLDictionaryManagedObjectCache> memory_ =
      QLDictionaryManagedObjectCache::create();
};

// Covers a completion called inside the action, one that hands over null, and one called from
// another thread, for which the helper has to wait. The thread is joined afterwards because
// destroying a joinable std::thread ends the program.
TEST(QLSynchronizeActionTest, ReturnsWhatTheCompletionGets) {
  using Done = std::function<void(std::shared_ptr<int>)>;
  EXPECT_EQ(*QLSynchronizeAction<int>([](Done done) { done(std::make_shared<int>(7)); }), 7);
  EXPECT_EQ(QLSynchronizeAction<int>([](Done done) { done(nullptr); }), nullptr);
  std::thread later;
  auto result = QLSynchronizeAction<int>(
      [&](Done done) { later = std::thread([done] { done(std::make_shared<int>(9)); }); });
  later.join();
  EXPECT_EQ(*result, 9);
}

TEST(QLSynchronizeActionTest, BlockingOnTheCompletionQueueGivesNothingInsteadOfHanging) {
  auto queue = std::make_shared<ManualExecutor>();
  auto level = QueuedLevel::create(queue);
  // putInternal blocks this thread until the queue has run its block, so another thread has to
  // serve it. runAll returns 0 as long as nothing is queued; the loop ends after the first round
  // that ran something.
  std::thread pump([&] {
    // Serve the blocking put below from another thread.
    while (queue->runAll() == 0) std::this_thread::yield();
  });
  auto d = std::make_shared<Device>("d1");
  EXPECT_EQ(level->putInternal(d), d);
  pump.join();
  // Starts out non-null, so the null found at the end must have come from the call.
  std::shared_ptr<QLManagedObject> onQueue = d;
  // The get is made from a block on the same queue that would have to complete it, so waiting
  // could not end. It returns null although d was stored just before: here null means that no
  // answer could be awaited, not that the object is absent.
  queue->async([&] { onQueue = level->getInternalWithType(deviceType(), "d1"); });
  queue->runAll();
  EXPECT_EQ(onQueue, nullptr);
}

}  // namespace
}  // namespace zanthe
