#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>

#include "events/BeaconDetected.hpp"
#include "events/EventsError.hpp"
#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/PendingEvent.hpp"
#include "events/TriggerEventNotification.hpp"
#include "events/TriggerNotificationManager.hpp"
#include "events/tests/EventsFixtures.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/RecordingNotificationPoster.hpp"

namespace zanthe {
namespace {

using events_testing::kSampleTime;
using events_testing::sampleLocation;
using events_testing::TemporaryStore;

const Uuid kChain = Uuid::fromString("3F2504E0-4F89-41D3-9A0C-0305E82C3301").value();
const json::Value kFenceArchive = {{"type", "fence"}, {"id", "F-1"}};

std::shared_ptr<AppState> state() {
  return std::make_shared<AppState>(0.5, kSampleTime, "always", std::vector<std::string>{},
                                    "foreground");
}

std::shared_ptr<ZoneInfo> zone(std::string name = "Hall") {
  return std::make_shared<ZoneInfo>(Uuid::random(), std::move(name),
                                    std::map<std::string, std::string>{}, Uuid::random());
}

std::shared_ptr<TriggerEvent> entered(std::string name, std::vector<Location> locations) {
  return std::make_shared<FenceEntered>(Uuid::random(), std::move(name), kSampleTime,
                                        std::move(locations), TriggerEngine::ql, state());
}

std::shared_ptr<TriggerEvent> exited() {
  return std::make_shared<FenceExited>(Uuid::random(), "Gate", kSampleTime.adding(60),
                                       std::vector{sampleLocation(1, 2, kSampleTime.adding(60))},
                                       60, 120, 100, TriggerEngine::ql, state());
}

// Rows of a pending event as the check-in action stores it, spoiled by `spoil` before the save.
struct PendingErrorCase {
  std::string name;
  std::function<std::expected<std::shared_ptr<PendingEvent>, Error>(TemporaryStore&)> build;
  NotificationErrors expected;

  friend void PrintTo(const PendingErrorCase& c, std::ostream* out) { *out << c.name; }
};

std::expected<std::shared_ptr<PendingEvent>, Error> rebuildStored(
    TemporaryStore& store, std::vector<std::shared_ptr<TriggerEvent>> events,
    const std::function<void(MOPendingEvent&)>& spoil) {
  const auto withLocations = std::vector{sampleLocation(1, 2, kSampleTime)};
  auto pending =
      PendingEvent::make(kChain, {entered("A", withLocations)}, kFenceArchive, zone()).value();
  pending->setTriggerEvents(std::move(events));
  auto context = store.context();
  auto row = std::dynamic_pointer_cast<MOPendingEvent>(pending->getManagedObject(*context));
  spoil(*row);
  if (!context->save()) return std::unexpected(Error{"test", 0, "save failed"});
  auto stored = std::dynamic_pointer_cast<MOPendingEvent>(
      store.context()->execute(MOPendingEvent::fetchRequest()).value().front());
  return PendingEvent::fromManagedObject(*stored);
}

const std::vector<Location> kOneFix = {sampleLocation(1, 2, kSampleTime)};

class PendingEventErrorTest : public testing::TestWithParam<PendingErrorCase> {};

TEST_P(PendingEventErrorTest, FailsWithItsCode) {
  const auto& c = GetParam();
  TemporaryStore store;
  auto result = c.build(store);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().domain, kNotificationErrorsDomain);
  EXPECT_EQ(result.error().code, static_cast<int>(c.expected));
  EXPECT_EQ(notificationErrorOf(result.error()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, PendingEventErrorTest,
    testing::Values(PendingErrorCase{"EmptyList",
                                     [](TemporaryStore&) {
                                       return PendingEvent::make(kChain, {}, kFenceArchive, zone());
                                     },
                                     NotificationErrors::noTriggerEvents},
                    PendingErrorCase{"LastEventWithoutLocations",
                                     [](TemporaryStore&) {
                                       return PendingEvent::make(
                                           kChain, {entered("A", kOneFix), entered("B", {})},
                                           kFenceArchive, zone());
                                     },
                                     NotificationErrors::noLocations},
                    PendingErrorCase{"RowWithoutChainId",
                                     [](TemporaryStore& store) {
                                       return rebuildStored(
                                           store, {entered("A", kOneFix)}, [](MOPendingEvent& row) {
                                             row.setTriggerChainIdString(std::nullopt);
                                           });
                                     },
                                     NotificationErrors::noTriggerChainId},
                    PendingErrorCase{"RowWithMalformedChainId",
                                     [](TemporaryStore& store) {
                                       return rebuildStored(
                                           store, {entered("A", kOneFix)}, [](MOPendingEvent& row) {
                                             row.setTriggerChainIdString("chain-1");
                                           });
                                     },
                                     NotificationErrors::noTriggerChainId},
                    PendingErrorCase{"EmptySetWithoutChainId",
                                     [](TemporaryStore& store) {
                                       return rebuildStored(store, {}, [](MOPendingEvent& row) {
                                         row.setTriggerChainIdString(std::nullopt);
                                       });
                                     },
                                     NotificationErrors::noTriggerChainId},
                    PendingErrorCase{"OnlyCheckOutKinds",
                                     [](TemporaryStore& store) {
                                       return rebuildStored(store, {exited()},
                                                            [](MOPendingEvent&) {});
                                     },
                                     NotificationErrors::noTriggerEvents},
                    PendingErrorCase{"RowWhoseLastEventHasNoLocations",
                                     [](TemporaryStore& store) {
                                       return rebuildStored(
                                           store, {entered("A", kOneFix), entered("B", {})},
                                           [](MOPendingEvent&) {});
                                     },
                                     NotificationErrors::noLocations}),
    [](const testing::TestParamInfo<PendingErrorCase>& info) { return info.param.name; });

TEST(PendingEventTest, DerivedFieldsComeFromTheLastFixOfTheLastEvent) {
  const auto lastFix = kSampleTime.adding(-5.25);
  auto first = entered("First", {});
  auto last = entered("Last", {sampleLocation(1, 2, kSampleTime), sampleLocation(3, 4, lastFix)});
  auto pending = PendingEvent::make(kChain, {first, last}, kFenceArchive, zone()).value();
  EXPECT_EQ(pending->name(), "Last");
  EXPECT_EQ(pending->id(), last->spatialObjectId());
  EXPECT_EQ(pending->entryTimestamp(), lastFix);
  pending->setTriggerEvents({first});
  EXPECT_EQ(pending->name(), "Last");
}

TEST(PendingEventTest, StoresCheckInKindsOnceUnderItsChain) {
  TemporaryStore store;
  auto pending =
      PendingEvent::make(kChain, {entered("A", kOneFix), exited(), entered("B", kOneFix)},
                         kFenceArchive, zone())
          .value();
  for (int i = 0; i < 2; ++i) {
    auto context = store.context();
    ASSERT_TRUE(pending->getManagedObject(*context));
    ASSERT_TRUE(context->save());
  }
  EXPECT_EQ(store.count("PendingEvent"), 1u);
  EXPECT_EQ(store.count("FenceExited"), 0u);
  auto row = std::dynamic_pointer_cast<MOPendingEvent>(
      store.context()->execute(MOPendingEvent::fetchRequest()).value().front());
  auto rebuilt = PendingEvent::fromManagedObject(*row).value();
  ASSERT_EQ(rebuilt->triggerEvents().size(), 2u);
  EXPECT_EQ(rebuilt->triggerEvents()[0]->name(), "A");
  EXPECT_EQ(rebuilt->name(), "B");
  EXPECT_EQ(rebuilt->triggerChainId(), kChain);
  EXPECT_EQ(rebuilt->spatialObject(), kFenceArchive);
  EXPECT_EQ(rebuilt->zoneInfo()->uniqueId(), pending->zoneInfo()->uniqueId());
}

std::shared_ptr<TriggerEventNotification> notification(
    std::vector<std::shared_ptr<TriggerEvent>> events, std::string zoneName = "Hall") {
  return std::make_shared<TriggerEventNotification>(
      zone(std::move(zoneName)), std::move(events), NotificationType::exit, kChain,
      std::make_shared<AppInfo>("2.1", std::map<std::string, std::string>{{"k", "v"}},
                                "com.example", "4.0"));
}

TEST(TriggerEventNotificationTest, BodyMembersInOrderWithNullProjectId) {
  auto context = events_testing::makeContext();
  auto body = notification({}, "Hall")->encode(*context).value();
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"zoneInfo", "deviceInfo", "appInfo", "triggerEvents",
                                            "submissionTime", "retryCount", "triggerChainId",
                                            "notificationType", "installRef", "projectId"}));
  EXPECT_TRUE(body["projectId"].is_null());
  EXPECT_EQ(body["triggerEvents"], json::Value::array());
  EXPECT_EQ(body["retryCount"], 0);
  EXPECT_EQ(body["notificationType"], "exit");
  EXPECT_EQ(body["triggerChainId"], kChain.toString());
  EXPECT_EQ(body["installRef"], context->installRef().toString());
  context->setApplicationId("project-7");
  EXPECT_EQ(notification({})->encode(*context).value()["projectId"], "project-7");
}

TEST(TriggerEventNotificationTest, RetryCopySharesTheRecordsUnderTheNewCount) {
  ManualClock clock;
  auto first = notification({exited()});
  clock.advance(5);
  auto retry = first->newAttempt(3, clock);
  EXPECT_EQ(retry->retryCount(), 3);
  EXPECT_EQ(first->retryCount(), 0);
  EXPECT_EQ(retry->zoneInfo(), first->zoneInfo());
  EXPECT_EQ(retry->appInfo(), first->appInfo());
  EXPECT_EQ(retry->triggerEvents(), first->triggerEvents());
  EXPECT_EQ(retry->triggerChainId(), first->triggerChainId());
  EXPECT_NE(retry->deviceInfo(), first->deviceInfo());
  EXPECT_EQ(retry->submissionTime(), clock.now());
}

TEST(TriggerEventNotificationTest, DescriptionIsThePrettyBodyAndLogSummaryHoldsNoBody) {
  auto named = notification({exited()}, "Café Zürich");
  const auto description = named->description();
  EXPECT_NE(description.find("Café Zürich"), std::string::npos);
  EXPECT_NE(description.find("\n"), std::string::npos);
  EXPECT_EQ(json::parse(description).value()["zoneInfo"]["name"], "Café Zürich");
  const auto summary = named->summary();
  EXPECT_NE(summary.find(kChain.toString()), std::string::npos);
  EXPECT_NE(summary.find("exit"), std::string::npos);
  EXPECT_NE(summary.find("events: 1"), std::string::npos);
  EXPECT_EQ(summary.find("Café"), std::string::npos);
  EXPECT_EQ(summary.find("latitude"), std::string::npos);
  auto broken = std::make_shared<FenceExited>(
      Uuid::random(), "Gate", kSampleTime, std::vector<Location>{}, 1,
      std::numeric_limits<float>::quiet_NaN(), 1, TriggerEngine::ql, state());
  auto unwritable = notification({broken});
  EXPECT_EQ(unwritable->description(), "");
  EXPECT_FALSE(unwritable->jsonBody());
}

TEST(TriggerEventNotificationTest, StoredOncePerChainKeepingItsRetryCountWhenRebuilt) {
  TemporaryStore store;
  auto first = notification({exited(), entered("A", kOneFix)});
  // Finding the row again prints it (a plain print on the standard output); inserting it does not.
  std::vector<std::string> printed;
  for (const auto& record : {first, first->newAttempt(2)}) {
    auto context = store.context();
    ::testing::internal::CaptureStdout();
    const bool stored = record->getManagedObject(*context) != nullptr;
    printed.push_back(::testing::internal::GetCapturedStdout());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(context->save());
  }
  EXPECT_EQ(printed[0], "");
  EXPECT_TRUE(printed[1].starts_with("<TriggerEventNotification: {")) << printed[1];
  EXPECT_TRUE(printed[1].ends_with("}>\n")) << printed[1];
  EXPECT_NE(printed[1].find("retryCount = 2"), std::string::npos) << printed[1];
  EXPECT_NE(printed[1].find("notificationTypeString = \"exit\""), std::string::npos) << printed[1];
  EXPECT_NE(printed[1].find("triggerChainIdString = \"" + first->triggerChainId().toString()),
            std::string::npos)
      << printed[1];
  EXPECT_EQ(store.count("TriggerEventNotification"), 1u);
  EXPECT_EQ(store.count("ZoneInfo"), 1u);
  auto row = std::dynamic_pointer_cast<MOTriggerEventNotification>(
      store.context()->execute(MOTriggerEventNotification::fetchRequest()).value().front());
  EXPECT_EQ(row->retryCount(), 2);
  auto rebuilt = TriggerEventNotification::fromManagedObject(*row).value();
  EXPECT_EQ(rebuilt->retryCount(), 2);
  EXPECT_TRUE(rebuilt->creationDate());
  ASSERT_EQ(rebuilt->triggerEvents().size(), 2u);
  EXPECT_EQ(rebuilt->triggerEvents()[0]->eventType(), EventType::fenceExited);
  EXPECT_EQ(rebuilt->triggerEvents()[1]->name(), "A");
  EXPECT_EQ(rebuilt->zoneInfo()->uniqueId(), first->zoneInfo()->uniqueId());
  EXPECT_EQ(rebuilt->appInfo()->encode(), first->appInfo()->encode());
  // A row that lost its zone fails for that row only.
  row->setZoneInfo(nullptr);
  auto broken = TriggerEventNotification::fromManagedObject(*row);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, static_cast<int>(EventsError::missingAttribute));
}

// The manager over a real store in a temporary folder and a recording event API client.
class TriggerNotificationManagerTest : public testing::Test {
 protected:
  TriggerNotificationManagerTest() { setDataDirectoryOverride(directory_.path()); }
  ~TriggerNotificationManagerTest() override { setDataDirectoryOverride(std::nullopt); }

  void storePending(const std::shared_ptr<PendingEvent>& pending) {
    ASSERT_TRUE(wait([&](auto done) { controller_.insert(pending, done); }));
  }
  // Runs a store operation and waits for its completion: the store's queue is serial, so what
  // was queued before it has run too.
  std::expected<void, Error> wait(
      const std::function<void(std::function<void(std::expected<void, Error>)>)>& operation) {
    auto promise = std::make_shared<std::promise<std::expected<void, Error>>>();
    auto future = promise->get_future();
    operation([promise](std::expected<void, Error> result) { promise->set_value(result); });
    return future.get();
  }
  // Rows of `table` (a fixed name) as another process would see them.
  std::size_t rowsIn(const std::string& table) {
    sqlite3* db = nullptr;
    std::size_t rows = 999;
    if (sqlite3_open(controller_.persistentContainer()->storeFile()->c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      const std::string sql = "SELECT COUNT(*) FROM " + table;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW) {
        rows = static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
  }
  // Makes every later insert of a notification fail, as a full disk would.
  void refuseNotifications() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(controller_.persistentContainer()->storeFile()->c_str(), &db),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON TriggerEventNotification "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  void drain() {
    ASSERT_TRUE(wait([&](auto done) {
      controller_.fetchItems("PendingEvent", std::nullopt, [done](auto) { done({}); });
    }));
  }

  TemporaryDirectory directory_;
  ManualClock clock_;
  DataController controller_{DataController::Options{.clock = &clock_}};
  std::shared_ptr<RecordingNotificationPoster> poster_ =
      std::make_shared<RecordingNotificationPoster>();
  TriggerNotificationManager manager_{poster_, controller_, clock_};
  LogCapture logs_;
};

TEST_F(TriggerNotificationManagerTest, CheckoutStoresTheExitWithTheDeleteThenPosts) {
  auto pending = PendingEvent::make(kChain, {entered("A", kOneFix), entered("B", kOneFix)},
                                    kFenceArchive, zone())
                     .value();
  storePending(pending);
  auto exit = exited();
  std::optional<std::pair<std::size_t, std::size_t>> atPost;  // pending rows, notification rows
  poster_->onPost = [&](const TriggerEventNotification&) {
    // Runs on the store's queue: read the committed rows through a connection of its own.
    atPost = {rowsIn("PendingEvent"), rowsIn("TriggerEventNotification")};
  };
  manager_.checkout(pending, exit, {{"campaign", "spring"}});
  drain();
  const auto posts = poster_->posts();
  ASSERT_EQ(posts.size(), 1u);
  const auto& sent = *posts.front().notification;
  EXPECT_EQ(posts.front().tryForSeconds, 24 * 3600.0);
  EXPECT_EQ(sent.notificationType(), NotificationType::exit);
  EXPECT_EQ(sent.triggerChainId(), kChain);
  EXPECT_EQ(sent.retryCount(), 0);
  ASSERT_EQ(sent.triggerEvents().size(), 3u);
  EXPECT_EQ(sent.triggerEvents()[0]->name(), "A");
  EXPECT_EQ(sent.triggerEvents()[1]->name(), "B");
  EXPECT_EQ(sent.triggerEvents()[2]->eventType(), EventType::fenceExited);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(sent.triggerEvents()[i], pending->triggerEvents()[i]);
    EXPECT_NE(sent.triggerEvents()[i]->uniqueId(), pending->triggerEvents()[i]->uniqueId());
  }
  EXPECT_NE(sent.triggerEvents()[2], exit);
  for (const auto& event : sent.triggerEvents()) EXPECT_EQ(event->eventTime(), clock_.now());
  EXPECT_NE(sent.zoneInfo()->uniqueId(), pending->zoneInfo()->uniqueId());
  EXPECT_EQ(sent.appInfo()->customEventMetaData().at("campaign"), "spring");
  EXPECT_EQ(rowsIn("PendingEvent"), 0u);
  EXPECT_EQ(rowsIn("TriggerEventNotification"), 1u);
  // The post started only after the exit was stored and the pending event deleted.
  EXPECT_EQ(atPost, (std::pair<std::size_t, std::size_t>{0, 1}));
  const auto messages = logs_.messages(TriggerNotificationManager::kLoggerScope);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Successfully removed " + pending->summary());
  EXPECT_EQ(messages[1], "Successfully posted " + sent.summary());
}

TEST_F(TriggerNotificationManagerTest, AFailedTransactionChangesNothingAndPostsNothing) {
  auto pending = PendingEvent::make(kChain, {entered("A", kOneFix)}, kFenceArchive, zone()).value();
  storePending(pending);
  refuseNotifications();
  manager_.checkout(pending, exited(), {});
  drain();
  EXPECT_TRUE(poster_->posts().empty());
  EXPECT_EQ(rowsIn("PendingEvent"), 1u);
  EXPECT_EQ(rowsIn("TriggerEventNotification"), 0u);
  const auto events = logs_.events(TriggerNotificationManager::kLoggerScope);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, LogLevel::error);
  EXPECT_EQ(events[0].message, "Could not remove " + pending->summary());
}

TEST_F(TriggerNotificationManagerTest, AFailedPostLeavesTheStoredNotification) {
  auto pending = PendingEvent::make(kChain, {entered("A", kOneFix)}, kFenceArchive, zone()).value();
  storePending(pending);
  poster_->failWith = Error{"test", 7, "offline"};
  manager_.checkout(pending, exited(), {});
  drain();
  ASSERT_EQ(poster_->posts().size(), 1u);
  EXPECT_EQ(rowsIn("TriggerEventNotification"), 1u);
  const auto events = logs_.events(TriggerNotificationManager::kLoggerScope);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].level, LogLevel::error);
  EXPECT_EQ(events[1].message,
            "Could not post " + poster_->posts().front().notification->summary());
}

TEST_F(TriggerNotificationManagerTest, ThePostersCompletionHearsTheOutcomeAfterTheLogLine) {
  const std::optional<Error> outcomes[] = {std::nullopt, Error{"test", 7, "offline"}};
  for (const auto& failure : outcomes) {
    poster_->failWith = failure;
    const auto logged = logs_.events(TriggerNotificationManager::kLoggerScope).size();
    std::optional<std::expected<void, Error>> heard;
    std::size_t linesBefore = 0;
    manager_.post(notification({exited()}), [&](const std::expected<void, Error>& result) {
      heard = result;
      linesBefore = logs_.events(TriggerNotificationManager::kLoggerScope).size();
    });
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->has_value(), !failure.has_value());
    EXPECT_EQ(linesBefore, logged + 1);
  }
}

TEST_F(TriggerNotificationManagerTest, AReplayRetriesForWhatRemainsOfTheWindow) {
  const struct {
    double ageSeconds;
    double tryFor;
  } cases[] = {{0, 24 * 3600.0}, {3600, 23 * 3600.0}, {25 * 3600, 0}};
  for (const auto& c : cases) {
    TemporaryStore store;
    auto stored = notification({exited()});
    auto context = store.context();
    auto row =
        std::dynamic_pointer_cast<MOTriggerEventNotification>(stored->getManagedObject(*context));
    row->setCreationDate(clock_.now().adding(-c.ageSeconds));
    ASSERT_TRUE(context->save());
    auto rebuilt = TriggerEventNotification::fromManagedObject(*row, clock_).value();
    manager_.post(rebuilt);
    EXPECT_EQ(poster_->posts().back().tryForSeconds, c.tryFor) << c.ageSeconds;
  }
}

}  // namespace
}  // namespace zanthe
