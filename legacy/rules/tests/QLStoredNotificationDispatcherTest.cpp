/*
 * Checks that stored notifications are read back, posted again and removed once delivered, without
 * loss or repeats. The work crosses several queues that the tests drive in order: drainStore lets
 * the store's queue rebuild the rows, postQueue_->runAll does the posting, and pumpUntil waits for
 * deliveries to finish. Outcomes are read from the backend's requests, the captured logs and the
 * rows left in the store.
 */
#include <gtest/gtest.h>

// GCC 12 at -O3 takes the inactive member of a std::expected for uninitialized (a false positive
// of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "legacy/rules/evaluation/QLStoredNotificationDispatcher.hpp"
#include "network/tests/EventDeliveryRig.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

std::shared_ptr<AppState> appState() {
  return std::make_shared<AppState>(0.5, Date::fromUnixTime(1554114030.0), "always",
                                    std::vector<std::string>{}, "foreground");
}

// Makes an entry and an exit for one gate. The ids are random, so notifications made in a row have
// different chain ids and can be told apart at the backend.
std::shared_ptr<TriggerEventNotification> exitNotification(const Clock& clock) {
  const std::vector fix = {Location{.coordinate = {1, 2}, .timestamp = Date::fromUnixTime(1e9)}};
  std::vector<std::shared_ptr<TriggerEvent>> events = {
      std::make_shared<FenceEntered>(Uuid::random(), "Gate", Date{}, fix, TriggerEngine::ql,
                                     appState()),
      std::make_shared<FenceExited>(Uuid::random(), "Gate", Date{}, fix, 5, 1, 1, TriggerEngine::ql,
                                    appState())};
  return TriggerEventNotification::make(
      std::make_shared<ZoneInfo>(Uuid::random(), "Hall", std::map<std::string, std::string>{},
                                 Uuid::random()),
      std::move(events), NotificationType::exit, Uuid::random(), {}, clock);
}

// A store that cannot be read.
class FailingStore final : public DataControllerCRUD {
 public:
  void insert(std::shared_ptr<const Persistable>, RecordCompletion) override {}
  void insert(RecordList, RecordCompletion) override {}
  // Fails at once on the caller's thread, so a test using this store has no queue to drain. The
  // inserts and removes never call their completions, and waiting for one would hang.
  void fetchItems(std::string, std::optional<Predicate>, FetchItemsCompletion done) override {
    done(std::unexpected(Error{"SQLite", 11, "database disk image is malformed"}));
  }
  void remove(std::shared_ptr<const Persistable>, RecordCompletion) override {}
  void remove(RecordList, RecordCompletion) override {}
};

// Stored notifications re-posted through the notification manager and the event API client to
// the local backend, from a SQLite store in a temporary folder.
class QLStoredNotificationDispatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    // The shared log is global and outlives the fixture, so TearDown has to take it out again.
    QLLogMsg::setSharedLogMsg(log_);
    rig_.backend->setDefaultReply(LocalBackend::kEventPath, {.status = 200, .body = ""});
  }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  // Stores `count` notifications and answers their chain ids.
  std::set<std::string> storeNotifications(int count) {
    std::set<std::string> chains;
    for (int i = 0; i < count; ++i) {
      auto notification = exitNotification(*rig_.clock);
      chains.insert(notification->triggerChainId().toString());
      // The insert reports through a callback, so each round waits on the future. That also keeps
      // the promise, captured by reference, alive until it has been set.
      std::promise<bool> stored;
      rig_.controller.insert(notification, [&stored](std::expected<void, Error> done) {
        stored.set_value(done.has_value());
      });
      EXPECT_TRUE(stored.get_future().get());
    }
    return chains;
  }

  // A row of the entity that has its key but no zone or application record.
  void storeUnreadableRow() {
    const auto container = rig_.controller.persistentContainer();
    auto context = container->newBackgroundContext();
    // Run with sync, so the row is saved before the method returns and a dispatch started next
    // will find it.
    container->queue()->sync([&] {
      auto row = std::dynamic_pointer_cast<MOTriggerEventNotification>(
          context->insertNewObject(MOTriggerEventNotification::kEntityName).value());
      row->setTriggerChainIdString(Uuid::random().toString());
      row->setNotificationTypeString("exit");
      // A failed ASSERT returns from this lambda only; the test itself goes on and fails later on
      // its counts.
      ASSERT_TRUE(context->save());
    });
  }

  // Lets the store's queue finish what was queued on it so far.
  void drainStore() {
    // The empty block returns after the work ahead of it; anything that work hands to another
    // queue, such as the post queue, may still be waiting.
    rig_.controller.persistentContainer()->queue()->sync([] {});
  }

  // Counts the manager's log lines, which is one for each outcome reported and not one for each
  // request: two dispatches sharing a delivery add two.
  std::size_t postedCount() {
    std::size_t count = 0;
    for (const auto& message : logs_.messages(TriggerNotificationManager::kLoggerScope)) {
      if (message.starts_with(TriggerNotificationManager::kPostedPrefix)) ++count;
    }
    return count;
  }

  // A multiset, so a chain sent twice stays visible in the size.
  std::multiset<std::string> chainsReceived() {
    std::multiset<std::string> chains;
    for (const auto& request : rig_.backend->received(LocalBackend::kEventPath)) {
      chains.insert(json::parse(request.body).value()["triggerChainId"].get<std::string>());
    }
    return chains;
  }

  // Taking the lines empties the log, so each call sees only what was skipped since the call
  // before.
  std::vector<std::string> skippedLines() {
    std::vector<std::string> skipped;
    for (const auto& line : log_->take()) {
      if (line.message.starts_with(QLStoredNotificationDispatcher::kRowSkipped)) {
        skipped.push_back(line.message);
      }
    }
    return skipped;
  }

  testing_support::EventDeliveryRig rig_;
  LogCapture logs_;
  std::shared_ptr<CapturingLogMsg> log_ = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<ManualExecutor> postQueue_ = std::make_shared<ManualExecutor>();
  // Declared last because it is built from the members above; it is also destroyed first, while
  // they still exist.
  QLStoredNotificationDispatcher dispatcher_{rig_.manager, postQueue_, rig_.controller,
                                             *rig_.clock};
};

TEST_F(QLStoredNotificationDispatcherTest,
       RepostsEachStoredNotificationOnceAndKeepsUnreadableRows) {
  const auto chains = storeNotifications(3);
  storeUnreadableRow();

  dispatcher_.sendDispatchNotifications();
  drainStore();
  // Rebuilt on the store's queue, posted only from the post queue.
  EXPECT_TRUE(rig_.backend->received(LocalBackend::kEventPath).empty());
  // The three readable rows travel in a single task, and the unreadable one adds none.
  ASSERT_EQ(postQueue_->runAll(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return postedCount() == chains.size(); }));
  ASSERT_TRUE(pumpUntil([&] { return rig_.stored(MOTriggerEventNotification::kEntityName) == 1; }));

  const auto received = chainsReceived();
  // Equal sets prove that no chain is missing or foreign, and the equal size after it that none
  // came twice.
  EXPECT_EQ(std::set(received.begin(), received.end()), chains);
  EXPECT_EQ(received.size(), chains.size());
  EXPECT_EQ(skippedLines().size(), 1u);

  // The unreadable row is still there for the next dispatch, and is skipped again.
  dispatcher_.sendDispatchNotifications();
  drainStore();
  // Only the unreadable row is left, so there is nothing to hand to the post queue.
  EXPECT_EQ(postQueue_->pendingCount(), 0u);
  EXPECT_EQ(skippedLines().size(), 1u);
  EXPECT_EQ(rig_.stored(MOTriggerEventNotification::kEntityName), 1u);
}

TEST_F(QLStoredNotificationDispatcherTest, ADispatchOverlappingOneInFlightPostsNothingTwice) {
  // Offline, every delivery waits for the network with its notification in flight.
  rig_.network->setConnection(ReachabilityConnection::none);
  const auto chains = storeNotifications(4);

  dispatcher_.sendDispatchNotifications();
  drainStore();
  ASSERT_EQ(postQueue_->runAll(), 1u);
  // Runs the main queue until a pass finds nothing to do, so the first dispatch's deliveries have
  // begun before the second one starts.
  pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
  // The four rows are still stored, as nothing has been delivered, so this dispatch rebuilds the
  // same notifications.
  dispatcher_.sendDispatchNotifications();
  drainStore();
  ASSERT_EQ(postQueue_->runAll(), 1u);

  rig_.network->setConnection(ReachabilityConnection::wifi);
  // Both dispatches hear of each delivery's outcome.
  ASSERT_TRUE(pumpUntil([&] { return postedCount() == 2 * chains.size(); }));
  ASSERT_TRUE(pumpUntil([&] { return rig_.stored(MOTriggerEventNotification::kEntityName) == 0; }));
  const auto received = chainsReceived();
  EXPECT_EQ(received.size(), chains.size());
  EXPECT_EQ(std::set(received.begin(), received.end()), chains);
}

TEST_F(QLStoredNotificationDispatcherTest, AStoreThatCannotBeReadPostsNothing) {
  FailingStore store;
  QLStoredNotificationDispatcher dispatcher(rig_.manager, postQueue_, store, *rig_.clock);
  dispatcher.sendDispatchNotifications();
  EXPECT_EQ(postQueue_->pendingCount(), 0u);
  const auto lines = log_->take();
  // ASSERT, since the next lines read the first element.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 2);
  EXPECT_TRUE(lines[0].message.starts_with(QLStoredNotificationDispatcher::kFetchFailed));
}

}  // namespace
}  // namespace zanthe
