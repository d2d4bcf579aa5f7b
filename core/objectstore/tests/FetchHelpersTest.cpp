#include "core/objectstore/FetchHelpers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/CapturingLogListener.hpp"
#include "testing/InMemoryObjectContext.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ZoneInfoObject : public TestManagedObject {
 public:
  ZoneInfoObject(std::string zoneId, std::string uniqueId)
      : TestManagedObject(
            "ZoneInfo", {{"zoneInfoIdString", zoneId}, {"uniqueIdString", std::move(uniqueId)}}) {}
  std::string zoneId() const { return std::get<std::string>(attributeValue("zoneInfoIdString")); }
};

// A row of the same entity made by some other class (as after a model change).
class ForeignZoneInfoObject : public TestManagedObject {
 public:
  ForeignZoneInfoObject() : TestManagedObject("ZoneInfo", {{"zoneInfoIdString", "z-foreign"}}) {}
};

class AppInfoObject : public TestManagedObject {
 public:
  AppInfoObject() : TestManagedObject("AppInfo") {}
};

struct ZoneInfoRecord final : Persistable {
  std::string zoneId;
  std::string uniqueId;

  ZoneInfoRecord(std::string z, std::string u) : zoneId(std::move(z)), uniqueId(std::move(u)) {}

  std::string entityName() const override { return "ZoneInfo"; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override {
    auto existing = fetchObject<ZoneInfoObject>(*this, context, identity());
    if (!existing.empty()) return existing.front();
    auto created = std::make_shared<ZoneInfoObject>(zoneId, uniqueId);
    context.insert(created);
    return created;
  }
  Predicate identity() const {
    return Predicate::equal("zoneInfoIdString", zoneId) &&
           Predicate::equal("uniqueIdString", uniqueId);
  }
};

class FetchHelpersTest : public testing::Test {
 protected:
  void SetUp() override {
    context_->addStored(std::make_shared<ZoneInfoObject>("z-1", "u-1"));
    context_->addStored(std::make_shared<AppInfoObject>());
    context_->addStored(std::make_shared<ZoneInfoObject>("z-2", "u-2"));
  }

  std::vector<std::string> zoneIds(const std::vector<std::shared_ptr<ZoneInfoObject>>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row->zoneId());
    return ids;
  }

  std::shared_ptr<ManualExecutor> queue_ = std::make_shared<ManualExecutor>("context");
  std::shared_ptr<InMemoryObjectContext> context_ = std::make_shared<InMemoryObjectContext>(queue_);
  ZoneInfoRecord record_{"z-1", "u-1"};
};

TEST_F(FetchHelpersTest, FetchObjectSelectsTheRecordsEntityByPredicate) {
  EXPECT_THAT(zoneIds(fetchObject<ZoneInfoObject>(record_, *context_, std::nullopt)),
              ElementsAre("z-1", "z-2"));
  EXPECT_THAT(zoneIds(fetchObject<ZoneInfoObject>(record_, *context_, record_.identity())),
              ElementsAre("z-1"));
  EXPECT_THAT(
      fetchObject<ZoneInfoObject>(record_, *context_, Predicate::equal("zoneInfoIdString", "none")),
      IsEmpty());
}

TEST_F(FetchHelpersTest, FetchObjectOfAnotherClassOrWithAForeignRowIsEmpty) {
  EXPECT_THAT(fetchObject<AppInfoObject>(record_, *context_, std::nullopt), IsEmpty());
  context_->addStored(std::make_shared<ForeignZoneInfoObject>());
  EXPECT_THAT(fetchObject<ZoneInfoObject>(record_, *context_, std::nullopt), IsEmpty());
  EXPECT_EQ(fetchObject<ManagedObject>(record_, *context_, std::nullopt).size(), 3u);
}

TEST_F(FetchHelpersTest, FetchObjectFailureIsEmpty) {
  context_->failFetches(Error{"Store", 1, "disk I/O error"});
  EXPECT_THAT(fetchObject<ZoneInfoObject>(record_, *context_, std::nullopt), IsEmpty());
}

TEST_F(FetchHelpersTest, InsertManagableAddsOnlyMissingObjects) {
  insertManagable(*context_, record_);  // stored already
  EXPECT_THAT(context_->insertedObjects(), IsEmpty());

  insertManagable(*context_, ZoneInfoRecord{"z-3", "u-3"});
  ASSERT_EQ(context_->insertedObjects().size(), 1u);
  EXPECT_TRUE(context_->hasChanges());
  EXPECT_EQ(context_->storedObjects().size(), 3u);  // not saved
}

TEST_F(FetchHelpersTest, EmptyRequestListCompletesLaterWithNothing) {
  std::optional<std::expected<std::vector<std::shared_ptr<ZoneInfoObject>>, Error>> result;
  performFetchRequests<ZoneInfoObject>(context_, {}, [&](auto r) { result = std::move(r); });
  EXPECT_FALSE(result.has_value());  // not before the call returned
  queue_->runAll();
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->has_value());
  EXPECT_THAT(**result, IsEmpty());
}

TEST_F(FetchHelpersTest, RequestsContributeInOrderAndForeignResultsAreSkipped) {
  const FetchRequest second{.entityName = "ZoneInfo",
                            .predicate = Predicate::equal("zoneInfoIdString", "z-2")};
  const FetchRequest first{.entityName = "ZoneInfo",
                           .predicate = Predicate::equal("zoneInfoIdString", "z-1")};
  const FetchRequest apps{.entityName = "AppInfo"};
  std::vector<std::string> ids;
  bool onContextQueue = false;
  performFetchRequests<ZoneInfoObject>(context_, {second, apps, first}, [&](auto result) {
    onContextQueue = queue_->isCurrent();
    ids = zoneIds(result.value());
  });
  queue_->runAll();
  EXPECT_TRUE(onContextQueue);
  EXPECT_THAT(ids, ElementsAre("z-2", "z-1"));
}

TEST_F(FetchHelpersTest, FailingRequestStillCompletesWithItsErrorAndIsLogged) {
  LogCapture log;
  const Error failure{"Store", 11, "database disk image is malformed"};
  context_->failFetches(failure, "AppInfo");
  int calls = 0;
  std::optional<Error> error;
  performFetchRequests<ZoneInfoObject>(
      context_,
      {FetchRequest{.entityName = "ZoneInfo"}, FetchRequest{.entityName = "AppInfo"},
       FetchRequest{.entityName = "ZoneInfo"}},
      [&](auto result) {
        ++calls;
        if (!result) error = result.error();
      });
  queue_->runAll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(error, failure);
  EXPECT_EQ(context_->executeCount(), 2u);  // the third request is not executed
  const auto events = log.events("NSManagedObjectContext");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, LogLevel::critical);
  EXPECT_EQ(events[0].message, "Failed to fetch managed objects");
  EXPECT_EQ(events[0].error, failure);
}

}  // namespace
}  // namespace zanthe
