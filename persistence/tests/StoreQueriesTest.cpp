/*
 * Runs the data controller's operations on disabled zones, just triggered zones, the SDK
 * configuration and stale rows against a store in a temporary directory. Operations report through
 * completions, so a test starts one, waits for its result, and then counts rows through a separate
 * context on the container's queue. That shows what was really saved, not just what the call
 * answered. Age is controlled by moving a manual clock, and the calendar cases also switch the
 * time zone of the whole process and put it back. The last test checks how fetch request templates
 * are filled in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <future>

#include "core/logging/QLLogMsg.hpp"
#include "persistence/DataController.hpp"
#include "persistence/tests/StoreTestSupport.hpp"
#include "testing/PersistenceRecords.hpp"

namespace zanthe {
namespace {

using testing::ElementsAre;

class StoreQueriesTest : public StoreTest {
 protected:
  using Step = std::function<std::expected<void, Error>(DataController&)>;
  using Completion = DataController::Completion<void>;

  // A failed query makes value() throw, so an error cannot pass for "not disabled".
  bool contains(const Uuid& id) {
    return awaitResult<bool>([&](auto done) { controller_->containsDisabledZone(id, done); })
        .value();
  }
  // Fetches without a predicate, so rows count whatever their contents. The capture by reference
  // is sound because withContext returns only after the block has run.
  std::size_t rowsOf(const char* entity) {
    std::size_t count = 0;
    withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
      count = context.execute(FetchRequest{.entityName = entity}).value().size();
    });
    return count;
  }
  // Stores a row of `entity` with the zone id text as it is given.
  void storeRawZoneRow(const char* entity, const std::string& zoneId) {
    withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
      // Inserts straight through the context, past the controller's check for an existing row and
      // past the Uuid type, which is how duplicates and text that is no UUID get in.
      auto row = std::dynamic_pointer_cast<StoredObject>(context.insertNewObject(entity).value());
      row->setString("zoneId", zoneId);
      ASSERT_TRUE(context.save());
    });
  }
  // Requires the operation to succeed, so every call through here also checks that repeating it or
  // finding nothing to do is no error. A failure leaves only this helper, not the test.
  template <class F>
  void run(F&& start) {
    ASSERT_TRUE(awaitResult<void>(std::forward<F>(start)));
  }
};

std::string lowercase(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and plain char may be signed,
  // hence the detour through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(StoreQueriesTest, DisablingIsIdempotentAndEnablingRemovesEveryRowOfTheZone) {
  const Uuid x = Uuid::random();
  const Uuid y = Uuid::random();
  EXPECT_FALSE(contains(x));
  run([&](auto done) { controller_->insertDisabledZone(x, done); });
  run([&](auto done) { controller_->insertDisabledZone(x, done); });
  EXPECT_EQ(rowsOf("DisabledZone"), 1u);
  EXPECT_TRUE(contains(x));
  EXPECT_FALSE(contains(y));

  // With the row from above there are now four: x, x in lowercase, the text that is no UUID, and
  // y. Removing x must take the first two and leave two.
  storeRawZoneRow("DisabledZone", lowercase(x.toString()));  // as another writer might
  storeRawZoneRow("DisabledZone", "not a uuid");
  storeRawZoneRow("DisabledZone", y.toString());
  run([&](auto done) { controller_->removeDisabledZone(x, done); });
  EXPECT_FALSE(contains(x));
  EXPECT_TRUE(contains(y));
  EXPECT_EQ(rowsOf("DisabledZone"), 2u);
  // Removing a zone that was never disabled succeeds and changes nothing.
  run([&](auto done) { controller_->removeDisabledZone(Uuid::random(), done); });
  EXPECT_EQ(rowsOf("DisabledZone"), 2u);
}

// Operations started one after the other without waiting for the first: each one's check for a
// row and its write are one step, so none sees a store the other is half-way through changing.
TEST_F(StoreQueriesTest, OperationsStartedTogetherEachKeepTheirOwnRules) {
  const Uuid x = Uuid::random();
  const Url endpoint = Url::parse("https://api.example.org/zantheapi-v1").value();
  // Starts every operation before waiting for the first, unlike run, which waits for each in turn.
  // This is what lets their checks and writes compete.
  const auto together = [&](const std::vector<std::function<void(Completion)>>& starts) {
    std::vector<std::future<std::expected<void, Error>>> done;
    for (const auto& start : starts) {
      // A promise can only be moved, while std::function needs a copyable callable, so the
      // completion holds it through a shared pointer. That also keeps it alive after this loop
      // iteration ends.
      auto promise = std::make_shared<std::promise<std::expected<void, Error>>>();
      done.push_back(promise->get_future());
      start([promise](std::expected<void, Error> result) { promise->set_value(result); });
    }
    for (auto& one : done) ASSERT_TRUE(one.get());
  };

  // If the check and the insert were separate steps, both calls could find no row and leave two.
  together({[&](Completion done) { controller_->insertDisabledZone(x, done); },
            [&](Completion done) { controller_->insertDisabledZone(x, done); }});
  EXPECT_EQ(rowsOf("DisabledZone"), 1u);
  together({[&](Completion done) { controller_->removeDisabledZone(x, done); }});
  EXPECT_FALSE(contains(x));

  // The same race for a single-row entity: two saves must end as one row, and the one started last
  // decides its contents.
  together({[&](Completion done) {
              controller_->save(ZantheSDKConfiguration(TriggerEngine::native), done);
            },
            [&](Completion done) {
              controller_->save(ZantheSDKConfiguration(TriggerEngine::native, endpoint), done);
            }});
  EXPECT_EQ(rowsOf("SDKConfiguration"), 1u);
  EXPECT_EQ(controller_->getSDKConfigurationSync().configuration,
            ZantheSDKConfiguration(TriggerEngine::native, endpoint));  // the later save
  // The second removal finds the row already gone and still has to report success.
  together({[&](Completion done) { controller_->removeSDKConfiguration(done); },
            [&](Completion done) { controller_->removeSDKConfiguration(done); }});
  EXPECT_EQ(rowsOf("SDKConfiguration"), 0u);
}

TEST_F(StoreQueriesTest, ZonesJustTriggeredAreRemovedByIdInAnyLetterCase) {
  const Uuid x = Uuid::random();
  const Date expiry = clock_.now().adding(600);
  // Two spellings of one UUID followed by an id that is not a UUID. Unlike disabled zones, a
  // repeated id here is stored as another row.
  run([&](auto done) {
    controller_->insert(QLZoneJustTriggered{lowercase(x.toString()), expiry}, done);
  });
  run([&](auto done) { controller_->insert(QLZoneJustTriggered{x.toString(), expiry}, done); });
  run([&](auto done) { controller_->insert(QLZoneJustTriggered{"zone-7", expiry}, done); });

  auto all = awaitResult<std::vector<std::shared_ptr<ZoneJustTriggered>>>(
      [&](auto done) { controller_->getAllZonesJustTriggered(done); });
  ASSERT_EQ(all.value().size(), 3u);
  std::vector<std::optional<std::string>> ids;
  for (const auto& row : *all) ids.push_back(row->zoneId());
  // The lowercase id reads back in the form Uuid::toString gives, while "zone-7" comes back
  // unchanged.
  EXPECT_THAT(ids, testing::UnorderedElementsAre(x.toString(), x.toString(), "zone-7"));
  // All three rows share one expiry, so this holds whichever row comes first.
  EXPECT_EQ(all->front()->expiryDate(), expiry);

  // Both rows of x go in one call, leaving only "zone-7".
  run([&](auto done) { controller_->removeZoneJustTriggered(x, done); });
  EXPECT_EQ(rowsOf("ZoneJustTriggered"), 1u);
  run([&](auto done) { controller_->clearAllZonesJustTriggered(done); });
  run([&](auto done) { controller_->clearAllZonesJustTriggered(done); });
  EXPECT_EQ(rowsOf("ZoneJustTriggered"), 0u);
}

TEST_F(StoreQueriesTest, OneConfigurationRowIsInsertedUpdatedReadAndRemoved) {
  auto logs = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(logs);
  const auto read = [&] {
    return awaitResult<ZantheSDKConfiguration>(
               [&](auto done) { controller_->getSDKConfiguration(done); })
        .value();
  };
  // With nothing stored, the synchronous read says so in its status, while the asynchronous one
  // simply answers the default with the ql engine.
  EXPECT_EQ(controller_->getSDKConfigurationSync().status, SDKConfigurationReadStatus::absent);
  EXPECT_EQ(read(), ZantheSDKConfiguration(TriggerEngine::ql));

  const Url endpoint = Url::parse("https://api.example.org/zantheapi-v1").value();
  // The first save inserts the row and the second has to update it, endpoint included, so the
  // count stays at one.
  run([&](auto done) { controller_->save(ZantheSDKConfiguration(TriggerEngine::native), done); });
  run([&](auto done) {
    controller_->save(ZantheSDKConfiguration(TriggerEngine::native, endpoint), done);
  });
  EXPECT_EQ(rowsOf("SDKConfiguration"), 1u);
  EXPECT_EQ(read(), ZantheSDKConfiguration(TriggerEngine::native, endpoint));
  const auto sync = controller_->getSDKConfigurationSync();
  EXPECT_EQ(sync.status, SDKConfigurationReadStatus::stored);
  EXPECT_EQ(sync.configuration, ZantheSDKConfiguration(TriggerEngine::native, endpoint));

  run([&](auto done) { controller_->removeSDKConfiguration(done); });
  run([&](auto done) { controller_->removeSDKConfiguration(done); });
  EXPECT_EQ(rowsOf("SDKConfiguration"), 0u);
  EXPECT_EQ(read(), ZantheSDKConfiguration(TriggerEngine::ql));

  // Discards the lines logged so far, so the match below can only come from the next read.
  logs->take();
  controller_->getSDKConfigurationSync();
  QLLogMsg::setSharedLogMsg(nullptr);
  EXPECT_THAT(logs->take(),
              testing::Contains("getSDKConfigurationSync():102 Finished querying sdkConfiguration "
                                "with success"));
}

TEST_F(StoreQueriesTest, SyncReadThatOutlastsItsBoundGivesTheDefaultAsTimedOut) {
  auto logs = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(logs);
  // This second controller works on the same data directory as controller_, but gives up a
  // synchronous read after a hundredth of a second.
  DataController slow(DataController::Options{.clock = &clock_, .syncReadTimeoutSeconds = 0.01});
  // Stores the native engine so that the ql default expected after the timeout cannot be mistaken
  // for the stored value.
  run([&](auto done) { slow.save(ZantheSDKConfiguration(TriggerEngine::native), done); });
  std::promise<void> release;
  // The task is a std::function and must be copyable, which a shared_future is and a plain future
  // is not.
  auto released = release.get_future().share();
  // Occupies the store's queue until release is set, so the read below cannot get its turn within
  // its bound.
  slow.persistentContainer()->performBackgroundTask(
      [released](std::shared_ptr<ObjectContext>) { released.wait(); });

  const auto sync = slow.getSDKConfigurationSync();
  // Frees the queue; the work further down could not run while the task is still waiting.
  release.set_value();
  QLLogMsg::setSharedLogMsg(nullptr);
  EXPECT_EQ(sync.status, SDKConfigurationReadStatus::timedOut);
  EXPECT_EQ(sync.configuration, ZantheSDKConfiguration(TriggerEngine::ql));
  EXPECT_THAT(logs->take(),
              testing::Contains("getSDKConfigurationSync():102 Finished querying sdkConfiguration "
                                "with timedOut"));
  // On the store's own queue the read runs inline instead of waiting for itself.
  auto inline_ = awaitResult<SDKConfigurationReadStatus>([&](auto done) {
    // Queueing the read here would only time out, since the queue is busy with this very task. The
    // status stored shows that it ran directly.
    slow.persistentContainer()->performBackgroundTask(
        [&, done](std::shared_ptr<ObjectContext>) { done(slow.getSDKConfigurationSync().status); });
  });
  EXPECT_EQ(inline_.value(), SDKConfigurationReadStatus::stored);
}

TEST_F(StoreQueriesTest, StaleRowsAreJudgedByTheirCreationDate) {
  // Timeline in days from start: two records at 0, one record and two notifications at 2,
  // clean-ups at 8 and 10. The limit is seven days, so the cut-offs fall near day 1 and day 3, far
  // enough from the rows that an hour's clock change does not matter.
  const Date start = clock_.now();
  auto old = std::make_shared<TestPendingEventRecord>(Uuid::random(), 1);
  auto eventless = std::make_shared<TestPendingEventRecord>(Uuid::random(), 0);
  ASSERT_TRUE(awaitResult<void>([&](auto done) {
    controller_->insert(RecordList{old, eventless}, done);
  }));
  clock_.setNow(start.adding(2 * 86400));
  auto recent = std::make_shared<TestPendingEventRecord>(Uuid::random(), 1);
  ASSERT_TRUE(awaitResult<void>([&](auto done) { controller_->insert(recent, done); }));
  withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
    for (const char* type : {"entry", "exit"}) {
      auto row = std::dynamic_pointer_cast<MOTriggerEventNotification>(
          context.insertNewObject("TriggerEventNotification").value());
      // Ties both notifications to the recent record through the text of its chain id.
      row->setTriggerChainIdString(recent->chainId().toString());
      row->setNotificationTypeString(type);
    }
    ASSERT_TRUE(context.save());
  });

  clock_.setNow(start.adding(8 * 86400));
  run([&](auto done) { controller_->removeStalePendingEvents(done); });
  run([&](auto done) { controller_->removeStaleNotifications(done); });
  // The cut-off at day 1 removes both records of day 0 and spares the one of day 2 along with its
  // event and notifications.
  EXPECT_EQ(rowsOf("PendingEvent"), 1u);
  EXPECT_EQ(rowsOf("TriggerEventNotification"), 2u);
  EXPECT_EQ(rowsOf("TriggerEventAbstract"), 1u);

  clock_.setNow(start.adding(10 * 86400));
  run([&](auto done) { controller_->removeStalePendingEvents(done); });
  run([&](auto done) { controller_->removeStaleNotifications(done); });
  // The cut-off is now day 3, so everything is stale. The zone and app state rows must disappear
  // with their events and not stay behind as orphans.
  EXPECT_EQ(rowsOf("PendingEvent"), 0u);
  EXPECT_EQ(rowsOf("TriggerEventNotification"), 0u);
  EXPECT_EQ(rowsOf("ZoneInfo"), 0u);
  EXPECT_EQ(rowsOf("AppState"), 0u);
}

struct StaleDateCase {
  const char* name;
  // A POSIX TZ rule rather than a zone name, so the result does not depend on an installed time
  // zone database. M3.5.0 means the last Sunday of March.
  const char* timeZone;
  const char* now;        // UTC
  const char* staleDate;  // UTC
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const StaleDateCase& c, std::ostream* out) {
  *out << c.name;
}

// TZ belongs to the whole process, so it is saved and restored around each case to keep later
// tests in the zone they started with.
class StaleDateTest : public testing::TestWithParam<StaleDateCase> {
 protected:
  void SetUp() override {
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // Empty when TZ was not set at all, which TearDown restores by unsetting it; that differs from
  // setting it to an empty text.
  std::optional<std::string> saved_;
};

TEST_P(StaleDateTest, SevenCalendarDaysKeepTheWallClockTime) {
  const StaleDateCase& c = GetParam();
  ::setenv("TZ", c.timeZone, 1);
  ::tzset();
  ManualClock clock(Date::fromUtcText(c.now).value());
  DataController controller(DataController::Options{.clock = &clock});
  EXPECT_EQ(controller.staleDate().utcText(), c.staleDate);
}

// In the autumn case 09:00 UTC is 10:00 at UTC+1, and 10:00 a week earlier was still at UTC+2, so
// 08:00 UTC: 169 hours back, not 168. The spring case spans 167 hours. Subtracting 7 * 86400
// seconds would pass only the UTC case. The .250 checks that fractions of a second survive.
INSTANTIATE_TEST_SUITE_P(
    Zones, StaleDateTest,
    testing::Values(
        // 10:00 local on the day after the spring change is 10:00 local a week before.
        StaleDateCase{"afterSpringChange", "CET-1CEST,M3.5.0,M10.5.0/3", "2021-03-29T08:00:00.250Z",
                      "2021-03-22T09:00:00.250Z"},
        StaleDateCase{"afterAutumnChange", "CET-1CEST,M3.5.0,M10.5.0/3", "2021-11-01T09:00:00.000Z",
                      "2021-10-25T08:00:00.000Z"},
        StaleDateCase{"utc", "UTC0", "2021-03-29T08:00:00.000Z", "2021-03-22T08:00:00.000Z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FetchRequestTemplateTest, TemplatesAreFilledOrAnswerAnError) {
  DataController controller;
  const Uuid id = Uuid::random();
  auto byId = controller.getFetchRequest("getDisabledZoneById", "zoneId", id);
  ASSERT_TRUE(byId);
  EXPECT_EQ(byId->entityName, "DisabledZone");
  // The id is filled in as quoted text in the form Uuid::toString gives.
  EXPECT_EQ(byId->predicate->description(), "zoneId == \"" + id.toString() + "\"");
  ASSERT_EQ(byId->sortDescriptors.size(), 1u);
  EXPECT_EQ(byId->sortDescriptors.front().key, "zoneId");
  // The first pair has an unknown template name and the second a key its template does not use;
  // each must answer an error and not a half-filled request.
  for (const auto& [name, key] : std::vector<std::pair<const char*, const char*>>{
           {"getDisabledZoneByName", "zoneId"}, {"getZoneJustTriggeredById", "zone"}}) {
    EXPECT_FALSE(controller.getFetchRequest(name, key, id)) << name;
  }
  // Name and key fit here, but the value is text, which must be refused as well.
  EXPECT_FALSE(ObjectModel::shared().fetchRequestFromTemplate("getStalePendingEvents",
                                                              {{"staleDate", std::string("x")}}));
}

}  // namespace
}  // namespace zanthe
