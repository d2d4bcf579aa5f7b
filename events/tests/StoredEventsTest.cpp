#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "events/AppInfo.hpp"
#include "events/BeaconDetected.hpp"
#include "events/BeaconLost.hpp"
#include "events/DeviceInfo.hpp"
#include "events/EventsError.hpp"
#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/ZoneInfo.hpp"
#include "events/tests/EventsFixtures.hpp"
#include "persistence/DataControllerError.hpp"
#include "persistence/model/MOAppInfo.hpp"

namespace zanthe {
namespace {

using events_testing::kSampleTime;
using events_testing::sampleLocation;
using events_testing::TemporaryStore;

std::shared_ptr<AppState> state() {
  return std::make_shared<AppState>(0.30000001192092896, kSampleTime.adding(-3600.0004),
                                    "while_using", std::vector<std::string>{"lowPower"},
                                    "background");
}

// Two samples whose times carry more than milliseconds, so the store must keep them exactly.
std::vector<Location> samples() {
  auto second = sampleLocation(-33.875, 151.2, kSampleTime.adding(1.23456789));
  second.floor = 3;
  return {sampleLocation(52.5, 13.25, kSampleTime.adding(0.0004)), second};
}

// One record type: how to make one, and how to rebuild the first stored row of its entity into a
// record whose JSON body can be compared. An empty body means the type is never read back.
struct StoreCase {
  std::string name;
  std::function<std::shared_ptr<Persistable>()> make;
  std::function<std::expected<json::Value, Error>(const Persistable&)> body;
  std::function<std::expected<json::Value, Error>(const std::shared_ptr<ManagedObject>&)> rebuild;
  // The entities whose row counts a second store must leave unchanged.
  std::vector<std::string> entities;

  friend void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }
};

template <class Event, class Row>
StoreCase eventCase(std::string name, std::function<std::shared_ptr<Event>()> make) {
  return StoreCase{
      std::move(name),
      [make] { return make(); },
      [](const Persistable& record) {
        // The rebuilt body must match exactly, unique id and event time included.
        const auto& event = dynamic_cast<const Event&>(record);
        auto body = event.encode();
        if (body) (*body)["uniqueId"] = event.uniqueId().toString();
        return body;
      },
      [](const std::shared_ptr<ManagedObject>& row) -> std::expected<json::Value, Error> {
        auto typed = std::dynamic_pointer_cast<Row>(row);
        if (!typed) return std::unexpected(Error{"test", 0, "not a row of the kind"});
        auto rebuilt = Event::fromManagedObject(*typed);
        if (!rebuilt) return std::unexpected(rebuilt.error());
        auto body = (*rebuilt)->encode();
        if (body) (*body)["uniqueId"] = (*rebuilt)->uniqueId().toString();
        return body;
      },
      {Event::kEntityName, "AppState"}};
}

const Uuid kPlace = Uuid::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E").value();

const StoreCase kStoreCases[] = {
    eventCase<FenceEntered, MOFenceEntered>("FenceEntered",
                                            [] {
                                              return std::make_shared<FenceEntered>(
                                                  kPlace, "Gate", kSampleTime.adding(0.0006),
                                                  samples(), TriggerEngine::native, state());
                                            }),
    eventCase<FenceExited, MOFenceExited>("FenceExited",
                                          [] {
                                            return std::make_shared<FenceExited>(
                                                kPlace, "Gate", kSampleTime, samples(), 12.5, 55.5f,
                                                50.1f, TriggerEngine::ql, state());
                                          }),
    eventCase<BeaconDetected, MOBeaconDetected>("BeaconDetected",
                                                [] {
                                                  return std::make_shared<BeaconDetected>(
                                                      kPlace, "Desk", kSampleTime, samples(),
                                                      Proximity::far, TriggerEngine::ql, state());
                                                }),
    eventCase<BeaconLost, MOBeaconLost>("BeaconLost",
                                        [] {
                                          return std::make_shared<BeaconLost>(
                                              kPlace, "Desk", kSampleTime, std::vector<Location>{},
                                              12.5, TriggerEngine::native, state());
                                        }),
    StoreCase{"ZoneInfo",
              [] {
                return std::make_shared<ZoneInfo>(
                    kPlace, "Hall", std::map<std::string, std::string>{{"floor", "2"}},
                    Uuid::random());
              },
              [](const Persistable& record) -> std::expected<json::Value, Error> {
                const auto& zone = dynamic_cast<const ZoneInfo&>(record);
                auto body = zone.encode();
                body["uniqueId"] = zone.uniqueId().toString();
                return body;
              },
              [](const std::shared_ptr<ManagedObject>& row) -> std::expected<json::Value, Error> {
                auto rebuilt = ZoneInfo::fromManagedObject(dynamic_cast<const MOZoneInfo&>(*row));
                if (!rebuilt) return std::unexpected(rebuilt.error());
                auto body = (*rebuilt)->encode();
                body["uniqueId"] = (*rebuilt)->uniqueId().toString();
                return body;
              },
              {"ZoneInfo"}},
    StoreCase{"AppInfo",
              [] {
                return std::make_shared<AppInfo>(
                    "2.1", std::map<std::string, std::string>{{"a", "b"}}, "com.example", "4.0");
              },
              [](const Persistable& record) -> std::expected<json::Value, Error> {
                const auto& app = dynamic_cast<const AppInfo&>(record);
                auto body = app.encode();
                body["uniqueId"] = app.uniqueId().toString();
                return body;
              },
              [](const std::shared_ptr<ManagedObject>& row) -> std::expected<json::Value, Error> {
                auto rebuilt = AppInfo::fromManagedObject(dynamic_cast<const MOAppInfo&>(*row));
                if (!rebuilt) return std::unexpected(rebuilt.error());
                auto body = (*rebuilt)->encode();
                body["uniqueId"] = (*rebuilt)->uniqueId().toString();
                return body;
              },
              {"AppInfo"}},
    StoreCase{"AppState",
              [] { return state(); },
              [](const Persistable& record) -> std::expected<json::Value, Error> {
                const auto& snapshot = dynamic_cast<const AppState&>(record);
                auto body = snapshot.encode();
                if (body) (*body)["uniqueId"] = snapshot.uniqueId().toString();
                return body;
              },
              [](const std::shared_ptr<ManagedObject>& row) -> std::expected<json::Value, Error> {
                auto rebuilt = AppState::fromManagedObject(dynamic_cast<const MOAppState&>(*row));
                if (!rebuilt) return std::unexpected(rebuilt.error());
                auto body = (*rebuilt)->encode();
                if (body) (*body)["uniqueId"] = (*rebuilt)->uniqueId().toString();
                return body;
              },
              {"AppState"}},
    StoreCase{"DeviceInfo",
              [] {
                TelemetryDeviceInfo device(*events_testing::makeContext());
                return std::make_shared<DeviceInfo>(Uuid::random(),
                                                    OperatingSystemInfo("TestOS", "17.2"), device);
              },
              nullptr,
              nullptr,
              {"DeviceInfo"}},
};

class StoredRecordTest : public testing::TestWithParam<StoreCase> {
 protected:
  TemporaryStore store_;
};

TEST_P(StoredRecordTest, FindsItsRowBeforeMakingOneAndRebuildsExactly) {
  const auto& c = GetParam();
  auto record = c.make();
  {
    auto context = store_.context();
    auto first = record->getManagedObject(*context);
    ASSERT_TRUE(first);
    // Unsaved, the same context answers the same row.
    EXPECT_EQ(record->getManagedObject(*context), first);
    ASSERT_TRUE(context->save());
  }
  std::map<std::string, std::size_t> counts;
  for (const auto& entity : c.entities) counts[entity] = store_.count(entity);
  for (const auto& [entity, count] : counts) EXPECT_EQ(count, 1u) << entity;
  {
    // After a restart, storing the same record again finds the row and adds none.
    auto context = store_.context();
    ASSERT_TRUE(record->getManagedObject(*context));
    ASSERT_TRUE(context->save());
  }
  for (const auto& [entity, count] : counts) EXPECT_EQ(store_.count(entity), count) << entity;
  if (!c.rebuild) return;
  auto rows = store_.context()->execute(FetchRequest{.entityName = record->entityName()}).value();
  ASSERT_EQ(rows.size(), 1u);
  auto rebuilt = c.rebuild(rows.front());
  ASSERT_TRUE(rebuilt) << rebuilt.error().localizedDescription;
  EXPECT_EQ(*rebuilt, c.body(*record).value());
}

INSTANTIATE_TEST_SUITE_P(Records, StoredRecordTest, testing::ValuesIn(kStoreCases),
                         [](const testing::TestParamInfo<StoreCase>& info) {
                           return info.param.name;
                         });

TEST(StoredEventsTest, RebuiltEventsKeepTimesAndSamplesExactly) {
  TemporaryStore store;
  auto event =
      std::make_shared<FenceExited>(kPlace, "Gate", kSampleTime.adding(0.0004321), samples(), 12.5,
                                    55.5f, 50.1f, TriggerEngine::ql, state());
  auto context = store.context();
  ASSERT_TRUE(event->getManagedObject(*context));
  ASSERT_TRUE(context->save());
  auto row = std::dynamic_pointer_cast<MOFenceExited>(
      store.context()->execute(MOFenceExited::fetchRequest()).value().front());
  EXPECT_EQ(row->dwellTime(), 12.5);  // seconds in the store, milliseconds only in JSON
  auto rebuilt = FenceExited::fromManagedObject(*row).value();
  EXPECT_EQ(rebuilt->eventTime(), event->eventTime());
  EXPECT_EQ(rebuilt->locations(), event->locations());
  EXPECT_EQ(rebuilt->distanceRequired(), 50.1f);
  EXPECT_EQ(rebuilt->appState()->lastRuleDownload(), event->appState()->lastRuleDownload());
  EXPECT_EQ(rebuilt->appState()->batteryLevel(), event->appState()->batteryLevel());
}

TEST(StoredEventsTest, CopiesAndCreatedZoneRowsAreRowsOfTheirOwn) {
  TemporaryStore store;
  auto zone = std::make_shared<ZoneInfo>(kPlace, "Hall", std::map<std::string, std::string>{},
                                         Uuid::random());
  auto event = std::make_shared<FenceEntered>(kPlace, "Gate", kSampleTime, samples(),
                                              TriggerEngine::ql, state());
  auto context = store.context();
  ASSERT_TRUE(zone->getManagedObject(*context));
  ASSERT_TRUE(zone->copy()->getManagedObject(*context));
  ASSERT_TRUE(zone->createManagedObject(*context));  // never looks for a row
  ASSERT_TRUE(event->getManagedObject(*context));
  ASSERT_TRUE(event->copy()->getManagedObject(*context));
  ASSERT_TRUE(context->save());
  EXPECT_EQ(store.count("ZoneInfo"), 3u);
  EXPECT_EQ(store.count("FenceEntered"), 2u);
  EXPECT_EQ(store.count("AppState"), 2u);
}

TEST(StoredEventsTest, AFoundRowIsAnsweredUnchanged) {
  TemporaryStore store;
  auto event = std::make_shared<BeaconDetected>(kPlace, "Desk", kSampleTime, samples(),
                                                Proximity::near, TriggerEngine::ql, state());
  auto context = store.context();
  auto row = std::dynamic_pointer_cast<MOBeaconDetected>(event->getManagedObject(*context));
  event->setName("Renamed");
  event->setProximity(Proximity::far);
  EXPECT_EQ(event->getManagedObject(*context), row);
  EXPECT_EQ(row->name(), "Desk");
  EXPECT_EQ(row->proximityString(), "near");
}

// Stored texts outside the known words rebuild leniently, as the older rows may hold them.
TEST(StoredEventsTest, UnknownStoredWordsRebuildToTheirDefaults) {
  const struct {
    const char* proximity;
    const char* engine;
    Proximity expectedProximity;
    TriggerEngine expectedEngine;
  } cases[] = {
      {"far", "native", Proximity::far, TriggerEngine::native},
      {"Far", "Native", Proximity::unknown, TriggerEngine::ql},
      {"", "", Proximity::unknown, TriggerEngine::ql},
      {"unknown", "ql", Proximity::unknown, TriggerEngine::ql},
  };
  for (const auto& c : cases) {
    TemporaryStore store;
    auto event = std::make_shared<BeaconDetected>(kPlace, "Desk", kSampleTime, samples(),
                                                  Proximity::near, TriggerEngine::ql, state());
    auto context = store.context();
    auto row = std::dynamic_pointer_cast<MOBeaconDetected>(event->getManagedObject(*context));
    row->setProximityString(c.proximity);
    row->setTriggerEngine(c.engine);
    ASSERT_TRUE(context->save());
    auto stored = std::dynamic_pointer_cast<MOBeaconDetected>(
        store.context()->execute(MOBeaconDetected::fetchRequest()).value().front());
    auto rebuilt = BeaconDetected::fromManagedObject(*stored).value();
    EXPECT_EQ(rebuilt->proximity(), c.expectedProximity) << c.proximity;
    EXPECT_EQ(rebuilt->triggerEngine(), c.expectedEngine) << c.engine;
  }
}

struct BadRowCase {
  std::string name;
  std::string sql;  // a fixed statement spoiling the row of the event named "Bad"
  DataControllerError persistenceKind;    // when the store's own check refuses the value
  std::optional<EventsError> eventsKind;  // when the rebuild refuses it

  friend void PrintTo(const BadRowCase& c, std::ostream* out) { *out << c.name; }
};

class BadStoredRowTest : public testing::TestWithParam<BadRowCase> {};

TEST_P(BadStoredRowTest, FailsThatRecordAndLeavesTheOthersReadable) {
  const auto& c = GetParam();
  TemporaryStore store;
  {
    auto context = store.context();
    for (const char* name : {"Good", "Bad", "AlsoGood"}) {
      auto event = std::make_shared<FenceEntered>(Uuid::random(), name, kSampleTime, samples(),
                                                  TriggerEngine::ql, state());
      ASSERT_TRUE(event->getManagedObject(*context));
    }
    ASSERT_TRUE(context->save());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.file().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  auto rows = store.context()->execute(MOFenceEntered::fetchRequest()).value();
  ASSERT_EQ(rows.size(), 3u);
  int rebuiltCount = 0;
  for (const auto& row : rows) {
    auto typed = std::dynamic_pointer_cast<MOFenceEntered>(row);
    auto rebuilt = FenceEntered::fromManagedObject(*typed);
    if (typed->name() != "Bad") {
      ASSERT_TRUE(rebuilt) << rebuilt.error().localizedDescription;
      ++rebuiltCount;
      continue;
    }
    ASSERT_FALSE(rebuilt);
    if (c.eventsKind) {
      EXPECT_EQ(rebuilt.error().domain, kEventsErrorDomain);
      EXPECT_EQ(rebuilt.error().code, static_cast<int>(*c.eventsKind));
    } else {
      EXPECT_EQ(dataControllerErrorKind(rebuilt.error()), c.persistenceKind);
    }
  }
  EXPECT_EQ(rebuiltCount, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadStoredRowTest,
    testing::Values(
        BadRowCase{"MalformedLocationsJson",
                   "UPDATE TriggerEventAbstract SET locations = 'not json' WHERE name = 'Bad';",
                   DataControllerError::decodingFailed, std::nullopt},
        BadRowCase{"LocationsNotAList",
                   "UPDATE TriggerEventAbstract SET locations = '{\"a\":1}' WHERE name = 'Bad';",
                   DataControllerError::decodingFailed, std::nullopt},
        BadRowCase{"LocationWithoutItsTime",
                   "UPDATE TriggerEventAbstract SET locations = '[{\"latitude\":1,"
                   "\"longitude\":2}]' WHERE name = 'Bad';",
                   DataControllerError::decodingFailed, EventsError::malformedValue},
        BadRowCase{"IdentifierNotAUuid",
                   "UPDATE TriggerEventAbstract SET spatialObjectIdString = 'F-1' "
                   "WHERE name = 'Bad';",
                   DataControllerError::decodingFailed, EventsError::invalidIdentifier},
        BadRowCase{"MissingEventTime",
                   "UPDATE TriggerEventAbstract SET eventTime = NULL WHERE name = 'Bad';",
                   DataControllerError::decodingFailed, EventsError::missingAttribute},
        BadRowCase{"MalformedRestrictions",
                   "UPDATE AppState SET osRestrictions = '[1' WHERE pk = (SELECT appState FROM "
                   "TriggerEventAbstract WHERE name = 'Bad');",
                   DataControllerError::decodingFailed, std::nullopt}),
    [](const testing::TestParamInfo<BadRowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zanthe
