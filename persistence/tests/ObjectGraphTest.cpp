/*
 * Exercises the object store through real contexts: a graph of linked records is saved, read back,
 * deleted and damaged, and smaller tests cover fetching, uniqueness and unknown names. The graph
 * tests start from storeGraph, which gives a notification and a pending event a zone and one event
 * in common, so that sharing and ownership can be observed. Tests usually write in one context and
 * check in another, so that the checks depend on what was saved and not on objects still held in
 * memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "persistence/DataControllerError.hpp"
#include "persistence/model/MOAppInfo.hpp"
#include "persistence/model/MOAppState.hpp"
#include "persistence/model/MOBeaconDetected.hpp"
#include "persistence/model/MOBeaconLost.hpp"
#include "persistence/model/MODeviceInfo.hpp"
#include "persistence/model/MOFenceEntered.hpp"
#include "persistence/model/MOFenceExited.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/model/MOTriggerEventNotification.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "persistence/tests/StoreTestSupport.hpp"

namespace zanthe {
namespace {

using testing::ElementsAre;

// Inserts an object of T's entity into the context; nothing is stored until the context is saved.
// A refused insert throws from value(), while an object of another class gives a null pointer.
template <class T>
std::shared_ptr<T> make(ObjectContext& context) {
  return std::dynamic_pointer_cast<T>(context.insertNewObject(T::kEntityName).value());
}

// Counts what a fetch in this context returns, so its unsaved inserts are included and its unsaved
// deletions are not. A parent entity counts the rows of its child entities too, and a failed fetch
// throws from value().
std::size_t countOf(ObjectContext& context, const char* entity) {
  return context.execute(FetchRequest{.entityName = entity}).value().size();
}

// A notification with application, device and zone records and one event of each kind (all
// sharing one application state), and a pending event of the same chain that shares the zone
// record and the first event.
struct Graph {
  Uuid chain = Uuid::random();
  std::vector<std::string> eventIds;
};

// Saves the graph and returns the values a test needs to recognise it. The work sits in a void
// lambda because ASSERT macros cannot be used in a function that returns a value; a failed one
// leaves the lambda only, and the caller still gets a Graph.
Graph storeGraph(const PersistentContainer& container) {
  Graph graph;
  withContext(container, [&](ObjectContext& context) {
    auto state = make<MOAppState>(context);
    state->setUniqueIdString("S-1");
    state->setBatteryLevel(0.75);
    state->setOsRestrictions(std::vector<std::string>{"lowPower"});
    auto zone = make<MOZoneInfo>(context);
    zone->setZoneInfoIdString(Uuid::random().toString());
    zone->setUniqueIdString("Z-1");
    zone->setCustomData(std::map<std::string, std::string>{{"k", "v"}});

    auto entered = make<MOFenceEntered>(context);
    auto exited = make<MOFenceExited>(context);
    exited->setDistanceAtExit(12.5f);
    exited->setDwellTime(60.0);
    auto detected = make<MOBeaconDetected>(context);
    detected->setProximityString("near");
    auto lost = make<MOBeaconLost>(context);
    lost->setDwellTime(30.0);
    // This order is the one expected on reading back. The ids E-0 to E-3 and the times 100 to 103
    // both rise with the index, and the reading test casts each position to its own kind, so a
    // change here must be repeated there.
    std::vector<std::shared_ptr<MOTriggerEventAbstract>> events = {entered, exited, detected, lost};
    for (std::size_t i = 0; i < events.size(); ++i) {
      graph.eventIds.push_back("E-" + std::to_string(i));
      events[i]->setUniqueIdString(graph.eventIds.back());
      events[i]->setEventTime(Date{100.0 + static_cast<double>(i)});
      // All four events point to one state object, which lets the tests check that a shared row is
      // stored once and outlives the deletion of some of its users.
      events[i]->setAppState(state);
    }

    auto notification = make<MOTriggerEventNotification>(context);
    notification->setTriggerChainIdString(graph.chain.toString());
    notification->setNotificationTypeString("exit");
    notification->setRetryCount(2);
    auto app = make<MOAppInfo>(context);
    app->setUniqueIdString("A-1");
    app->setCustomEventMetaData(std::map<std::string, std::string>{{"user", "42"}});
    notification->setAppInfo(app);
    notification->setDeviceInfo(MODeviceInfo::insert(context, "Linux", "6.1", Uuid()).value());
    notification->setZoneInfo(zone);
    notification->addTriggerEvents(events);

    auto pending = make<MOPendingEvent>(context);
    pending->setTriggerChainIdString(graph.chain.toString());
    ASSERT_TRUE(pending->setSpatialObject(json::Value{{"type", "fence"}, {"id", "F-9"}}));
    pending->setZoneInfo(zone);
    // The first event now has two owners, the notification and this pending event. The delete
    // cases depend on it.
    pending->addTriggerEvents({entered});
    auto saved = context.save();
    ASSERT_TRUE(saved) << saved.error().localizedDescription;
  });
  return graph;
}

class ObjectGraphTest : public StoreTest {};

TEST_F(ObjectGraphTest, RecordGraphReadsBackWithOrderAndKindsAfterReopening) {
  const Graph graph = storeGraph(*controller_->persistentContainer());
  // Replacing the controller makes the checks below read from the store file and not from objects
  // the first controller may still hold.
  controller_ = reopen();

  withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
    auto rows = context.execute(MOTriggerEventNotification::fetchRequest()).value();
    ASSERT_EQ(rows.size(), 1u);
    auto notification = std::dynamic_pointer_cast<MOTriggerEventNotification>(rows.front());
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->notificationTypeString(), "exit");
    EXPECT_EQ(notification->retryCount(), 2);
    // storeGraph sets no creation date, so the value was filled in from the fixture's clock.
    EXPECT_EQ(notification->creationDate(), clock_.now());
    EXPECT_EQ(notification->appInfo()->customEventMetaData().value(),
              (std::map<std::string, std::string>{{"user", "42"}}));
    EXPECT_EQ(notification->deviceInfo()->os(), "Linux");
    EXPECT_EQ(notification->deviceInfo()->uniqueIdString(), Uuid().toString());
    EXPECT_EQ(notification->zoneInfo()->uniqueIdString(), "Z-1");

    const auto events = notification->triggerEvents();
    ASSERT_EQ(events.size(), 4u);
    std::vector<std::string> ids;
    // A missing id becomes an empty string, which shows up as a mismatch with the expected ids
    // instead of an exception.
    for (const auto& event : events) ids.push_back(event->uniqueIdString().value_or(""));
    EXPECT_EQ(ids, graph.eventIds);
    EXPECT_TRUE(std::dynamic_pointer_cast<MOFenceEntered>(events[0]));
    auto exited = std::dynamic_pointer_cast<MOFenceExited>(events[1]);
    ASSERT_TRUE(exited);
    EXPECT_FLOAT_EQ(exited->distanceAtExit(), 12.5f);
    EXPECT_DOUBLE_EQ(exited->dwellTime(), 60.0);
    EXPECT_FLOAT_EQ(exited->distanceRequired(), 0.0f);  // a scalar never set reads as 0
    EXPECT_EQ(std::dynamic_pointer_cast<MOBeaconDetected>(events[2])->proximityString(), "near");
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<MOBeaconLost>(events[3])->dwellTime(), 30.0);
    EXPECT_EQ(events[0]->appState(), events[3]->appState());  // one shared row, one object
    EXPECT_EQ(events[0]->appState()->osRestrictions().value(),
              std::optional<std::vector<std::string>>({"lowPower"}));

    auto pending = std::dynamic_pointer_cast<MOPendingEvent>(
        context.execute(MOPendingEvent::fetchRequest()).value().front());
    ASSERT_EQ(pending->triggerEvents().size(), 1u);
    // Compares pointers, not fields: within one context a row is represented by one object, even
    // when it is reached through different owners. The zone check below relies on the same rule.
    EXPECT_EQ(pending->triggerEvents().front(), events[0]);
    EXPECT_EQ(pending->zoneInfo(), notification->zoneInfo());
    EXPECT_EQ(pending->spatialObject().value()->at("id"), "F-9");
    // The parent entity fetches every kind.
    EXPECT_EQ(countOf(context, "TriggerEventAbstract"), 4u);
    EXPECT_EQ(countOf(context, "FenceExited"), 1u);
  });
}

struct DeleteCase {
  const char* name;
  bool deleteNotification;
  bool deletePending;
  // Rows left of: notification, pending event, events, app state, zone, app info, device info.
  std::array<std::size_t, 7> left;
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
  *out << c.name;
}

// StoreTest already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class DeleteRulesTest : public StoreTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteRulesTest, SharedRowsGoWithTheirLastOwnerAndNoOrphansStay) {
  const DeleteCase& c = GetParam();
  auto container = controller_->persistentContainer();
  storeGraph(*container);
  withContext(*container, [&](ObjectContext& context) {
    // Both deletions of the "both" case go into a single save, so the delete rules must also cope
    // with two owners of a shared row leaving together.
    if (c.deleteNotification) {
      context.deleteObject(context.execute(MOTriggerEventNotification::fetchRequest())->front());
    }
    if (c.deletePending)
      context.deleteObject(context.execute(MOPendingEvent::fetchRequest())->front());
    ASSERT_TRUE(context.save());
  });
  // A second context does the counting, so the numbers reflect the saved rows and not the state of
  // the context that deleted.
  withContext(*container, [&](ObjectContext& context) {
    const std::array<std::size_t, 7> left = {countOf(context, "TriggerEventNotification"),
                                             countOf(context, "PendingEvent"),
                                             countOf(context, "TriggerEventAbstract"),
                                             countOf(context, "AppState"),
                                             countOf(context, "ZoneInfo"),
                                             countOf(context, "AppInfo"),
                                             countOf(context, "DeviceInfo")};
    EXPECT_EQ(left, c.left);
  });
}

// With only the notification deleted, three of its four events go, but the first stays because the
// pending event still holds it. That event keeps the app state, and the pending event keeps the
// zone, giving 0, 1, 1, 1, 1; the app and device records had no other owner and drop to 0. With
// only the pending event deleted, the notification still holds everything else.
INSTANTIATE_TEST_SUITE_P(
    Owners, DeleteRulesTest,
    testing::Values(DeleteCase{"notification", true, false, {0, 1, 1, 1, 1, 0, 0}},
                    DeleteCase{"pending", false, true, {1, 0, 4, 1, 1, 1, 1}},
                    DeleteCase{"both", true, true, {0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectGraphTest, FetchesSeeUnsavedInsertsAndHideUnsavedDeletions) {
  auto container = controller_->persistentContainer();
  withContext(*container, [&](ObjectContext& context) {
    auto zone = make<MOZoneInfo>(context);
    zone->setName("saved");
    ASSERT_TRUE(context.save());
  });
  withContext(*container, [&](ObjectContext& context) {
    auto saved = context.execute(MOZoneInfo::fetchRequest()).value();
    ASSERT_EQ(saved.size(), 1u);
    // Repeating the fetch in the same context must return the same object, not a second copy of
    // the row.
    EXPECT_EQ(context.execute(MOZoneInfo::fetchRequest()).value().front(), saved.front());
    auto fresh = make<MOZoneInfo>(context);
    fresh->setName("fresh");
    // From here the store and the context disagree: the store holds only "saved", while the
    // context has deleted it and inserted "fresh". Nothing is saved, so the results below must
    // combine the two.
    context.deleteObject(saved.front());
    auto rows = context.execute(FetchRequest{
        .entityName = "ZoneInfo", .predicate = Predicate::equal("name", std::string("fresh"))});
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows->front(), fresh);
    // One stored row minus the deleted one plus the new one makes 1. Reading the store alone would
    // also give 1, which is why the fetch above checks the object itself.
    EXPECT_EQ(countOf(context, "ZoneInfo"), 1u);
  });
}

// Stored rows and the predicates to select among them: the store must select exactly what
// Predicate::evaluate selects, nulls included.
TEST_F(ObjectGraphTest, StoreSelectsWhatThePredicateEvaluates) {
  auto container = controller_->persistentContainer();
  withContext(*container, [&](ObjectContext& context) {
    // The four expiry values, one of them null, are all different, so a row can be identified by
    // its expiry date alone. Each column has one null, in different rows, so the predicates meet
    // nulls in both.
    const std::vector<std::pair<std::optional<std::string>, std::optional<Date>>> rows = {
        {"a", Date{1}}, {"b", Date{2}}, {std::nullopt, Date{3}}, {"c", std::nullopt}};
    for (const auto& [id, expiry] : rows) {
      auto row = std::dynamic_pointer_cast<StoredObject>(
          context.insertNewObject("ZoneJustTriggered").value());
      row->setString("zoneId", id);
      row->setDate("expiryDate", expiry);
    }
    ASSERT_TRUE(context.save());
  });
  using Op = Predicate::Operator;
  // Covers comparison with null, negation, and the empty all and any, where translating a
  // predicate for the store could easily differ from evaluating it in memory. A new predicate
  // needs no expected rows, because evaluate supplies them.
  const std::vector<Predicate> predicates = {
      Predicate::equal("zoneId", std::string("a")),
      Predicate::compare("zoneId", Op::notEqual, std::string("a")),
      Predicate::equal("zoneId", AttributeValue{}),
      Predicate::compare("zoneId", Op::notEqual, AttributeValue{}),
      Predicate::compare("expiryDate", Op::less, Date{3}),
      Predicate::compare("expiryDate", Op::greaterOrEqual, Date{2}),
      !Predicate::equal("zoneId", std::string("b")),
      !Predicate::compare("expiryDate", Op::less, Date{2}),
      Predicate::equal("zoneId", std::string("a")) ||
          Predicate::compare("expiryDate", Op::greater, Date{2}),
      Predicate::all({}),
      Predicate::any({}),
      !Predicate::any({}),
  };
  withContext(*container, [&](ObjectContext& context) {
    // These objects are the in-memory side of the comparison: evaluate runs on each of them, while
    // the store does the selecting for the fresh context.
    const auto all = context.execute(FetchRequest{.entityName = "ZoneJustTriggered"}).value();
    for (const Predicate& p : predicates) {
      // A new context reads every row from the store again.
      auto fresh = container->newBackgroundContext();
      const auto selected =
          fresh->execute(FetchRequest{.entityName = "ZoneJustTriggered", .predicate = p}).value();
      std::vector<AttributeValue> got;
      std::vector<AttributeValue> want;
      for (const auto& row : selected) got.push_back(row->attributeValue("expiryDate"));
      for (const auto& row : all) {
        if (p.evaluate(*row)) want.push_back(row->attributeValue("expiryDate"));
      }
      // The lists are compared in order, so a filtered fetch must also keep the row order of the
      // unfiltered one.
      EXPECT_EQ(got, want) << p.description();
    }
    // Sorting must happen before the limit. Descending by date, the rows begin 3, 2, so the limit
    // of 2 keeps those; cutting to the first two inserted rows and then sorting would give 2, 1.
    // The row without a date must not come first.
    const auto sorted = context
                            .execute(FetchRequest{.entityName = "ZoneJustTriggered",
                                                  .sortDescriptors = {{"expiryDate", false}},
                                                  .fetchLimit = 2})
                            .value();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0]->attributeValue("expiryDate"), AttributeValue(Date{3}));
    EXPECT_EQ(sorted[1]->attributeValue("expiryDate"), AttributeValue(Date{2}));
  });
}

TEST_F(ObjectGraphTest, NotificationsAreKeyedByChainAndType) {
  auto container = controller_->persistentContainer();
  const Uuid chain = Uuid::random();
  const auto addNotification = [&](ObjectContext& context, const char* type) {
    auto row = make<MOTriggerEventNotification>(context);
    row->setTriggerChainIdString(chain.toString());
    row->setNotificationTypeString(type);
  };
  withContext(*container, [&](ObjectContext& context) {
    addNotification(context, "entry");
    // Shares the chain but not the type, so both rows can be saved; the key is the pair, not the
    // chain alone.
    addNotification(context, "exit");
    EXPECT_TRUE(context.save());
  });
  withContext(*container, [&](ObjectContext& context) {
    addNotification(context, "exit");
    // A valid row saved along with the duplicate shows whether a failing save is undone as a
    // whole.
    auto zone = make<MOZoneInfo>(context);
    auto saved = context.save();
    ASSERT_FALSE(saved);
    // The failed save wrote nothing: no second exit, no zone row.
    auto fresh = container->newBackgroundContext();
    // Needs a context of its own, because the failed one may still count its unsaved inserts. The
    // two notifications are the entry and the exit saved earlier.
    EXPECT_EQ(countOf(*fresh, "TriggerEventNotification"), 2u);
    EXPECT_EQ(countOf(*fresh, "ZoneInfo"), 0u);
  });
}

TEST_F(ObjectGraphTest, StoredValuesOfTheWrongShapeFailOnlyTheirRow) {
  auto container = controller_->persistentContainer();
  storeGraph(*container);
  sqlite3* db = nullptr;
  // Writes through SQLite directly, since the values have to get into the file without passing
  // through the setters.
  ASSERT_EQ(sqlite3_open(container->storeFile()->c_str(), &db), SQLITE_OK);
  // Damages three columns in different ways: JSON with an unknown type, text that is not JSON, and
  // a number where the map holds strings. The first call to sqlite3_exec runs all three
  // statements.
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE PendingEvent SET spatialObject = '{\"type\":\"Widget\"}';"
                         "UPDATE ZoneInfo SET customData = 'not json';"
                         "UPDATE AppInfo SET customEventMetaData = '{\"n\": 1}';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  withContext(*container, [&](ObjectContext& context) {
    auto pending = std::dynamic_pointer_cast<MOPendingEvent>(
        context.execute(MOPendingEvent::fetchRequest()).value().front());
    ASSERT_TRUE(pending);
    // The fetch itself succeeds; the error appears only when the damaged value is read through its
    // accessor.
    for (const auto& error :
         {pending->spatialObject().error(), pending->zoneInfo()->customData().error()}) {
      EXPECT_EQ(dataControllerErrorKind(error), DataControllerError::decodingFailed);
    }
    auto notification = std::dynamic_pointer_cast<MOTriggerEventNotification>(
        context.execute(MOTriggerEventNotification::fetchRequest()).value().front());
    EXPECT_FALSE(notification->appInfo()->customEventMetaData());
    EXPECT_EQ(notification->triggerEvents().size(), 4u);  // the rest of the row reads
    // The setter reports a value of unknown type too, so the caller learns of it on writing and
    // not only on a later read.
    EXPECT_FALSE(pending->setSpatialObject(json::Value{{"type", "sensor"}}));
  });
}

TEST_F(ObjectGraphTest, NamesTheModelLacksAreErrors) {
  withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
    // Each fetch has one unknown name, in turn the entity, a predicate's attribute and a sort
    // attribute. Names containing quotes and SQL text must get the same unknownName error as a
    // plain wrong name.
    const std::vector<std::expected<std::vector<std::shared_ptr<ManagedObject>>, Error>> fetches = {
        context.execute(FetchRequest{.entityName = "Robert'); DROP TABLE ZoneInfo;--"}),
        context.execute(FetchRequest{.entityName = "ZoneInfo",
                                     .predicate = Predicate::equal("name\" OR 1=1", 1)}),
        context.execute(FetchRequest{.entityName = "ZoneInfo", .sortDescriptors = {{"nope"}}}),
    };
    for (const auto& fetched : fetches) {
      ASSERT_FALSE(fetched);
      EXPECT_EQ(dataControllerErrorKind(fetched.error()), DataControllerError::unknownName);
    }
    // The parent entity can be fetched, as the counts above do, but not inserted: a new event has
    // to be of a concrete kind.
    EXPECT_FALSE(context.insertNewObject("TriggerEventAbstract"));
    EXPECT_FALSE(context.insertNewObject("Nothing"));
  });
}

}  // namespace
}  // namespace zanthe
