/*
 * Runs short scripts of inserts and deletes against a mock controller and checks both what its
 * list holds afterwards and how each call reported back. A table supplies the scripts; the
 * parameterised test replays one on a new controller, sorts the reports into success, failure and
 * handler counts, then compares the list and reads it back through fetch. A separate test checks
 * when the controller's container is built and that it is reused.
 */
#include "persistence/storage/MockDataController.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "persistence/DataControllerError.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "testing/PersistenceRecords.hpp"

// GCC 12 at -O3 takes the inactive member of a std::expected handed to these completions for
// uninitialized (a false positive of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace zanthe {
namespace {

enum class Op { insertOne, insertMany, deleteOne, deleteMany };

struct Step {
  Op op;
  std::vector<int> records;  // indexes into the fixture's records
};

// Each step reports exactly once, so successes, failures and handlerCalls must add up to the
// number of steps.
struct MockCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> stored;  // the storage afterwards, by record index
  int successes;            // completions called with success
  int failures;             // completions called with notImplemented
  int handlerCalls;         // calls of executionCompletionHandler
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// MockCase; failure messages then show the case name.
void PrintTo(const MockCase& c, std::ostream* out) {
  *out << c.name;
}

class MockDataControllerTest : public testing::TestWithParam<MockCase> {
 protected:
  // Records 0 and 1 have equal fields but are two records.
  const Uuid zone_ = Uuid::random();
  const Uuid unique_ = Uuid::random();
  // Must stay below zone_ and unique_: members are initialised in declaration order and this
  // initialiser reads both.
  std::vector<std::shared_ptr<const Persistable>> records_ = {
      std::make_shared<TestZoneRecord>(zone_, "Hall", unique_),
      std::make_shared<TestZoneRecord>(zone_, "Hall", unique_),
      std::make_shared<TestZoneRecord>(Uuid::random(), "Yard")};
};

TEST_P(MockDataControllerTest, RecordOperationsWorkOnTheListAndCompleteBeforeReturning) {
  const MockCase& c = GetParam();
  MockDataController controller;
  int successes = 0;
  int failures = 0;
  int handlerCalls = 0;
  controller.executionCompletionHandler = [&] { ++handlerCalls; };
  for (const Step& step : c.steps) {
    // The single-record operations take list.front(), so their steps need at least one index; only
    // the list operations may have an empty one.
    RecordList list;
    for (int i : step.records) list.push_back(records_[i]);
    // Whichever way a step reports, the sum rises by one. Comparing it right after the call
    // catches a late report as well as a double one.
    const int before = successes + failures + handlerCalls;
    const RecordCompletion completion = [&](std::expected<void, Error> result) {
      if (result) {
        ++successes;
      } else {
        EXPECT_EQ(dataControllerErrorKind(result.error()), DataControllerError::notImplemented);
        ++failures;
      }
    };
    switch (step.op) {
      case Op::insertOne:
        controller.insert(list.front(), completion);
        break;
      case Op::insertMany:
        controller.insert(list, completion);
        break;
      case Op::deleteOne:
        controller.remove(list.front(), completion);
        break;
      case Op::deleteMany:
        controller.remove(list, completion);
        break;
    }
    EXPECT_EQ(successes + failures + handlerCalls, before + 1) << "not completed on return";
  }
  RecordList expected;
  for (int i : c.stored) expected.push_back(records_[i]);
  // The elements are shared pointers, which compare by address, so storing record 0 twice would
  // not pass for records 0 and 1 despite their equal fields.
  EXPECT_EQ(controller.testStorage, expected);
  EXPECT_EQ(successes, c.successes);
  EXPECT_EQ(failures, c.failures);
  EXPECT_EQ(handlerCalls, c.handlerCalls);

  // Fetching ignores entity and predicate and answers the list in order.
  bool fetched = false;
  fetch<const TestZoneRecord>(controller, "PendingEvent", Predicate::equal("name", 1),
                              [&](auto rows) {
                                ASSERT_TRUE(rows);
                                ASSERT_EQ(rows->size(), expected.size());
                                for (std::size_t i = 0; i < expected.size(); ++i) {
                                  EXPECT_EQ((*rows)[i], expected[i]);
                                }
                                fetched = true;
                              });
  // A failed ASSERT in the lambda leaves only the lambda, so this flag also shows that the
  // completion ran to its end before fetch returned.
  EXPECT_TRUE(fetched);
  // The list holds no MOZoneInfo, and asking for that type gives a successful empty result instead
  // of an error.
  fetch<MOZoneInfo>(controller, "ZoneInfo", std::nullopt,
                    [&](auto rows) { EXPECT_TRUE(rows.value().empty()); });
}

// The last three values of a case are successes, failures and handler calls. In
// deleteRemovesEveryOccurrence the insert stores 0, 2, 0 and counts one success; deleting record 0
// leaves 2 and counts one handler call, since a single delete reports through the handler and not
// through its completion.
INSTANTIATE_TEST_SUITE_P(
    Cases, MockDataControllerTest,
    testing::Values(
        MockCase{"sameObjectInsertedOnceStoredOnce",
                 {{Op::insertOne, {0}}, {Op::insertOne, {0}}},
                 {0},
                 2,
                 0,
                 0},
        MockCase{"listInsertsStoreAgain",
                 {{Op::insertMany, {0}}, {Op::insertMany, {0}}},
                 {0, 0},
                 2,
                 0,
                 0},
        MockCase{"equalFieldsAreTwoRecords",
                 {{Op::insertOne, {0}}, {Op::insertOne, {1}}},
                 {0, 1},
                 2,
                 0,
                 0},
        MockCase{"deleteRemovesEveryOccurrence",
                 {{Op::insertMany, {0, 2, 0}}, {Op::deleteOne, {0}}},
                 {2},
                 1,
                 0,
                 1},
        MockCase{
            "deleteOfAnUnstoredRecord", {{Op::insertOne, {2}}, {Op::deleteOne, {1}}}, {2}, 1, 0, 1},
        MockCase{"deleteOfAListIsNotOffered",
                 {{Op::insertOne, {0}}, {Op::deleteMany, {0}}},
                 {0},
                 1,
                 1,
                 0},
        MockCase{"deleteOfAnEmptyListIsNotOffered", {{Op::deleteMany, {}}}, {}, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MockDataControllerContainerTest, BuildsOneInMemoryContainerOnFirstRead) {
  MockDataController controller;
  auto first = controller.persistentContainer();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->name(), "mockPersistantContainer");
  EXPECT_FALSE((*first)->storeFile());
  // Pointer equality shows that the second read returns the container built by the first.
  EXPECT_EQ(controller.persistentContainer().value(), *first);
  auto other = MockDataController::getPersistentContainer();
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *first);  // each build is a new, empty store
}

}  // namespace
}  // namespace zanthe
