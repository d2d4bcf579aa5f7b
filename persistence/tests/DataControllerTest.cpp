/*
 * Drives a DataController against real SQLite files and checks both the results it reports and
 * what is left in the store. Small helpers turn its callback operations into blocking calls and
 * count rows through the container's context, so a test reads as a plain sequence of steps.
 * Parameterized tests put stores in different folders or stage unusable ones before the controller
 * first asks for its container, since that first request is what loads the store. Some tests open
 * the file directly with SQLite to alter or inspect it, and the disk tests use mounts or a child
 * process.
 */
#include "persistence/DataController.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "persistence/DataControllerError.hpp"
#include "persistence/model/MOTriggerEventNotification.hpp"
#include "persistence/tests/StoreTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/PersistenceRecords.hpp"

namespace zanthe {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The lambda moves the records out of the parameter, so it is good for a single call.
std::expected<void, Error> insertAll(DataController& controller, RecordList records) {
  return awaitResult<void>([&](auto done) { controller.insert(std::move(records), done); });
}

std::expected<void, Error> removeAll(DataController& controller, RecordList records) {
  return awaitResult<void>([&](auto done) { controller.remove(std::move(records), done); });
}

// The count is written from inside the block and returned after it, so withContext has to finish
// the block before it returns. A failed fetch makes value() throw instead of passing for a count
// of 0.
std::size_t countOf(DataController& controller, const char* entity) {
  std::size_t count = 0;
  withContext(*controller.persistentContainer(), [&](ObjectContext& context) {
    count = context.execute(FetchRequest{.entityName = entity}).value().size();
  });
  return count;
}

mode_t modeOf(const std::filesystem::path& path) {
  // The word struct is needed because stat also names the function. The mask drops the file type
  // bits: a regular file's 0100600 becomes 0600.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// A notification row for a chain and type, to make a save fail on the (chain, type) key.
class TestNotificationRecord final : public Persistable {
 public:
  TestNotificationRecord(Uuid chain, std::string type) : chain_(chain), type_(std::move(type)) {}
  std::string entityName() const override { return MOTriggerEventNotification::kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override {
    // Always a new row: stands for a record that did not look for its stored one.
    auto row = std::dynamic_pointer_cast<MOTriggerEventNotification>(
        context.insertNewObject(entityName()).value());
    row->setTriggerChainIdString(chain_.toString());
    row->setNotificationTypeString(type_);
    return row;
  }

 private:
  Uuid chain_;
  std::string type_;
};

// A record the store cannot hold: it gives no row, as a pending event does whose spatial object
// the store refuses.
class RowlessRecord final : public Persistable {
 public:
  std::string entityName() const override { return "PendingEvent"; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext&) const override { return nullptr; }
};

// Joins what it is given, except the optional number, into one string, so a test can match a whole
// entry at once: "text|SDKLog|ref|file", or "text|SDKLog|ref|" when the line is not meant for the
// file. The mutex guards the lines, and a reader must take it too.
class SessionLines final : public QLSessionLogWriter {
 public:
  void write(const std::string& line, std::optional<std::int64_t>, const std::string& suffix,
             const std::string& installRef, bool saveToFile) override {
    std::lock_guard lock(mutex);
    lines.push_back(line + "|" + suffix + "|" + installRef + "|" + (saveToFile ? "file" : ""));
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

class DataControllerTest : public StoreTest {};

TEST_F(DataControllerTest, InsertFindsTheStoredRowAndLogsSummaries) {
  const Uuid installRef = Uuid::random();
  // The install reference has to be in place before the inserts, because the session line checked
  // at the end contains it.
  ZantheSDKContext::shared()->setInstallRef(installRef);
  auto session = std::make_shared<SessionLines>();
  QLSessionLogger::setWriter(session);
  QLSessionLogger::setSDKLoggingEnabled(true);
  LogCapture capture;

  const Uuid zoneId = Uuid::random();
  auto record = std::make_shared<TestZoneRecord>(zoneId, "Hall");
  ASSERT_TRUE(insertAll(*controller_, {record}));
  // The same record again must find its stored row: the insert succeeds and is logged like the
  // first, yet the count stays at 1.
  ASSERT_TRUE(insertAll(*controller_, {record}));
  ASSERT_TRUE(insertAll(*controller_, {}));
  // Logging is switched off and the writer removed before the checks, as both are set through
  // static functions and would otherwise stay in force after the test.
  QLSessionLogger::setSDKLoggingEnabled(false);
  QLSessionLogger::setWriter(nullptr);

  EXPECT_EQ(countOf(*controller_, "ZoneInfo"), 1u);
  const std::string line =
      "SDK_DataController_insertSucceed, [ZoneInfo(" + zoneId.toString() + ")]";
  // ElementsAre demands exactly these messages in this order, so the insert of an empty list must
  // also log its success, with empty brackets.
  EXPECT_THAT(
      capture.messages(DataController::kLogScope),
      ElementsAre("==> " + line, "==> " + line, "==> SDK_DataController_insertSucceed, []"));
  std::lock_guard lock(session->mutex);
  EXPECT_THAT(session->lines, Contains(line + "|SDKLog|" + installRef.toString() + "|file"));
}

TEST_F(DataControllerTest, ARecordThatGivesNoRowFailsTheWholeInsert) {
  LogCapture capture;
  auto stored = std::make_shared<TestZoneRecord>(Uuid::random(), "Hall");
  // The good record shares the list with one that gives no row. The zone count of 0 below shows
  // that its row is dropped too, and does not linger in the context to be saved later.
  const auto inserted = insertAll(*controller_, {stored, std::make_shared<RowlessRecord>()});
  ASSERT_FALSE(inserted);
  EXPECT_EQ(dataControllerErrorKind(inserted.error()), DataControllerError::noRow);
  EXPECT_EQ(countOf(*controller_, "ZoneInfo"), 0u);
  EXPECT_THAT(capture.messages(DataController::kLogScope),
              ElementsAre(HasSubstr("==> SDK_DataController_insertFailed, ")));
}

TEST_F(DataControllerTest, DeleteRemovesTheRowFoundByKeyAndNeverMakesOne) {
  auto kept = std::make_shared<TestPendingEventRecord>(Uuid::random(), 2);
  auto gone = std::make_shared<TestPendingEventRecord>(Uuid::random(), 3);
  ASSERT_TRUE(insertAll(*controller_, {kept, gone}));
  // 2 events of the first record and 3 of the second.
  ASSERT_EQ(countOf(*controller_, "TriggerEventAbstract"), 5u);

  // Capturing starts after the inserts, so their messages are not among those searched below.
  LogCapture capture;
  ASSERT_TRUE(removeAll(*controller_, {gone}));
  // Removing a record that was never stored succeeds and must leave no trace. Had a row been made
  // for it, the counts below would be 2 pending events and 5 events instead of 1 and 2.
  auto neverStored = std::make_shared<TestPendingEventRecord>(Uuid::random(), 3);
  ASSERT_TRUE(removeAll(*controller_, {neverStored}));

  EXPECT_EQ(countOf(*controller_, "PendingEvent"), 1u);
  EXPECT_EQ(countOf(*controller_, "TriggerEventAbstract"), 2u);
  EXPECT_EQ(countOf(*controller_, "ZoneInfo"), 1u);
  EXPECT_EQ(countOf(*controller_, "AppState"), 1u);
  EXPECT_THAT(capture.messages(DataController::kLogScope),
              Contains(HasSubstr("==> SDK_DataController_deleteSucceed, [PendingEvent(" +
                                 gone->chainId().toString() + ", events: 3)]")));
}

// Removing by key needs only the key: a pending event one of whose events no longer reads (its
// kind is unknown to this release) is still removed with everything it owns, so its check-out
// can finish.
TEST_F(DataControllerTest, DeleteByKeyRemovesARowThatNoLongerReads) {
  auto damaged = std::make_shared<TestPendingEventRecord>(Uuid::random(), 2);
  ASSERT_TRUE(insertAll(*controller_, {damaged}));
  const auto file = controller_->persistentContainer()->storeFile().value();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // There is no WHERE clause, so both events of the one pending event change. The write goes
  // through a second connection while the controller has the store open, and that connection is
  // closed again before the removal.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE \"TriggerEventAbstract\" SET \"entity\" = 'FenceHovered'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  ASSERT_TRUE(removeAll(*controller_, {damaged}));
  EXPECT_EQ(countOf(*controller_, "PendingEvent"), 0u);
  withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
    EXPECT_EQ(context.execute(FetchRequest{.entityName = "AppState"}).value().size(), 0u);
  });
}

// A store written by the release before (schema version 1, with its indexes) opens with its rows
// and is brought to the current schema.
TEST_F(DataControllerTest, AVersionOneStoreIsBroughtToTheCurrentSchemaWithItsRows) {
  // Builds the old store backwards: a current store is filled, closed and given the indexes and
  // version number of version 1, then opened again. The rows are therefore ones the controller
  // itself wrote.
  auto kept = std::make_shared<TestPendingEventRecord>(Uuid::random(), 2);
  ASSERT_TRUE(insertAll(*controller_, {kept}));
  const auto file = controller_->persistentContainer()->storeFile().value();
  // Closes the store before its schema is changed from outside, so the reopened controller has to
  // read the version from the file.
  controller_.reset();
  // Opens a connection for the call, runs all the statements in the text and collects the first
  // column of the rows they give. A NULL becomes the text "NULL", and statements that give no rows
  // leave the result empty.
  const auto query = [&](const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows;
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
          return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
  };
  // The two index names that exist in both versions must be dropped first, or creating them in
  // their old form would fail. The old form has no WHERE clause, which is how the check below
  // tells the two apart.
  query(R"(DROP INDEX "TriggerEvent_pendingEvent"; DROP INDEX "TriggerEvent_notification";
    CREATE INDEX "TriggerEvent_key" ON "TriggerEventAbstract"("spatialObjectIdString", "uniqueIdString");
    CREATE INDEX "TriggerEvent_pendingEvent" ON "TriggerEventAbstract"("pendingEvent", "pendingEventPosition");
    CREATE INDEX "TriggerEvent_notification" ON "TriggerEventAbstract"("triggerEventNotification", "triggerEventNotificationPosition");
    PRAGMA user_version = 1;)");

  controller_ = reopen();
  EXPECT_EQ(countOf(*controller_, "TriggerEventAbstract"), 2u);
  EXPECT_EQ(query("PRAGMA user_version"), std::vector<std::string>{"2"});
  // The sql column of sqlite_master holds the text that created an index. No index may still
  // mention spatialObjectIdString, so TriggerEvent_key is gone, and at least one must be the
  // partial index on pendingEvent.
  EXPECT_THAT(query(R"(SELECT "sql" FROM "sqlite_master" WHERE "type" = 'index'
                                      AND "tbl_name" = 'TriggerEventAbstract')"),
              testing::AllOf(testing::Not(Contains(HasSubstr("spatialObjectIdString"))),
                             Contains(HasSubstr("WHERE \"pendingEvent\" IS NOT NULL"))));
  // Shows that the carried-over rows are still found by key and that the events go with their
  // pending event.
  ASSERT_TRUE(removeAll(*controller_, {kept}));
  EXPECT_EQ(countOf(*controller_, "TriggerEventAbstract"), 0u);
}

TEST_F(DataControllerTest, ReplaceStoresOneGraphAndDeletesAnotherTogetherOrNotAtAll) {
  auto first = std::make_shared<TestPendingEventRecord>(Uuid::random(), 1);
  ASSERT_TRUE(insertAll(*controller_, {first}));
  const Uuid chain = Uuid::random();
  // This record makes a new row whenever it is asked for one, so using it a second time below
  // repeats the same chain and type.
  auto exit = std::make_shared<TestNotificationRecord>(chain, "exit");

  // The first list is stored and the second is removed in one operation.
  ASSERT_TRUE(awaitResult<void>([&](auto done) { controller_->replace({exit}, {first}, done); }));
  EXPECT_EQ(countOf(*controller_, "PendingEvent"), 0u);
  EXPECT_EQ(countOf(*controller_, "TriggerEventNotification"), 1u);

  // A second exit of the same chain breaks the notification key: the delete does not happen.
  auto second = std::make_shared<TestPendingEventRecord>(Uuid::random(), 1);
  ASSERT_TRUE(insertAll(*controller_, {second}));
  LogCapture capture;
  auto failed = awaitResult<void>([&](auto done) { controller_->replace({exit}, {second}, done); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(countOf(*controller_, "PendingEvent"), 1u);
  EXPECT_EQ(countOf(*controller_, "TriggerEventNotification"), 1u);
  // One failed replace logs two messages, one for the insert half and one for the delete half,
  // both with the description of the same error.
  EXPECT_THAT(
      capture.messages(DataController::kLogScope),
      ElementsAre("==> SDK_DataController_insertFailed, " + failed.error().localizedDescription,
                  "==> SDK_DataController_deleteFailed, " + failed.error().localizedDescription));
}

TEST_F(DataControllerTest, FetchAnswersRowsOfTheRequestedClassOrAnError) {
  ASSERT_TRUE(insertAll(*controller_, {std::make_shared<TestZoneRecord>(Uuid::random(), "A"),
                                       std::make_shared<TestZoneRecord>(Uuid::random(), "B")}));
  // T appears in no parameter, so it cannot be deduced; callers have to name it through
  // operator().
  const auto fetchAs = [&]<class T>(std::string entity, std::optional<Predicate> predicate) {
    return awaitResult<std::vector<std::shared_ptr<T>>>(
        [&](auto done) { fetch<T>(*controller_, entity, predicate, done); });
  };
  EXPECT_EQ(fetchAs.operator()<MOZoneInfo>("ZoneInfo", std::nullopt).value().size(), 2u);
  auto named =
      fetchAs.operator()<MOZoneInfo>("ZoneInfo", Predicate::equal("name", std::string("B")));
  ASSERT_EQ(named.value().size(), 1u);
  EXPECT_EQ(named->front()->name(), "B");
  // The entity exists and has two rows, but neither is a MOAppInfo: a mismatch of class gives an
  // empty success, whereas the unknown entity below gives an error.
  EXPECT_TRUE(fetchAs.operator()<MOAppInfo>("ZoneInfo", std::nullopt).value().empty());
  auto unknown = fetchAs.operator()<MOZoneInfo>("Zones", std::nullopt);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(dataControllerErrorKind(unknown.error()), DataControllerError::unknownName);
}

struct LocationCase {
  const char* name;
  bool storeInDocuments;
  bool walOnlyInDocuments;
  SqliteURL expected;
};

void PrintTo(const LocationCase& c, std::ostream* out) {
  *out << c.name;
}

class StoreLocationTest : public StoreTest, public testing::WithParamInterface<LocationCase> {};

TEST_P(StoreLocationTest, OpensTheDocumentsStoreOnlyWhenItsFileExists) {
  const LocationCase& c = GetParam();
  const auto documents = folderOf(SqliteURL::documents, true).value();
  // Opening is enough to create the file. The store is a temporary, so it is closed again before
  // the controller looks for it.
  if (c.storeInDocuments) {
    ASSERT_TRUE(SqliteStore::open(storeFile(documents)));
  }
  // A write-ahead log without its main file must not count as a store, so this case still expects
  // the application support folder.
  if (c.walOnlyInDocuments) std::ofstream(documents / "QLSQLiteCoreData.sqlite-wal") << "x";

  auto container = controller_->persistentContainer();
  ASSERT_FALSE(container->loadError());
  const auto folder = folderOf(c.expected, false).value();
  EXPECT_EQ(container->storeFile(), storeFile(folder));
  EXPECT_EQ(container->name(), "QLDataModel");
  // Comes before the mode checks because SQLite makes the -wal and -shm files when the database is
  // used, and modeOf reports a failure for a file that is absent.
  ASSERT_TRUE(insertAll(*controller_, {std::make_shared<TestZoneRecord>(Uuid::random(), "A")}));
  EXPECT_EQ(modeOf(folder), 0700u);
  for (const char* extension : {"sqlite", "sqlite-wal", "sqlite-shm"}) {
    EXPECT_EQ(modeOf(folder / (std::string("QLSQLiteCoreData.") + extension)), 0600u) << extension;
  }
}

// The case name becomes the end of the test's name, so it must be unique within the suite and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Folders, StoreLocationTest,
    testing::Values(LocationCase{"none", false, false, SqliteURL::applicationSupport},
                    LocationCase{"documents", true, false, SqliteURL::documents},
                    LocationCase{"walOnly", false, true, SqliteURL::applicationSupport}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreLocationNamesTest, RawValuesAndExtensionsAreExact) {
  EXPECT_EQ(sqliteURLFromRawValue(0), SqliteURL::documents);
  EXPECT_EQ(sqliteURLFromRawValue(1), SqliteURL::applicationSupport);
  // 2 is the first value past the two known ones.
  EXPECT_EQ(sqliteURLFromRawValue(2), std::nullopt);
  for (SqliteExtension e : kAllSqliteExtensions) {
    EXPECT_EQ(sqliteExtensionFromString(toString(e)), e);
  }
  // Matching is exact: neither another letter case nor an underscore in place of the hyphen is
  // accepted.
  EXPECT_EQ(sqliteExtensionFromString("SQLITE"), std::nullopt);
  EXPECT_EQ(sqliteExtensionFromString("sqlite_wal"), std::nullopt);
}

// Bad stores: each must give its clear error at load, reach the error handler and every later
// operation, and leave the file as it was.
struct BadStoreCase {
  const char* name;
  DataControllerError kind;
  // Puts the bad store in place; false when this machine cannot stage it (the test is skipped).
  bool (*stage)(const std::filesystem::path& folder);
  // Cleans up what staging did (unmounting).
  void (*unstage)(const std::filesystem::path& folder);
};

void PrintTo(const BadStoreCase& c, std::ostream* out) {
  *out << c.name;
}

// The file must not be empty, because SQLite takes a file of zero length for a new database and
// would open it without complaint.
bool stageNotADatabase(const std::filesystem::path& folder) {
  std::ofstream(storeFile(folder)) << "these are not the bytes of a database, but a note that must "
                                      "survive being mistaken for one";
  return true;
}

// A well-formed database whose version, 99, is far above the current 2. The table and its row are
// content that an attempt to set the schema up anew would disturb, which the byte comparison in
// the test would show.
bool stageNewerSchema(const std::filesystem::path& folder) {
  sqlite3* db = nullptr;
  sqlite3_open(storeFile(folder).c_str(), &db);
  const int rc = sqlite3_exec(db,
                              "CREATE TABLE kept (v TEXT); INSERT INTO kept VALUES ('row');"
                              "PRAGMA user_version = 99;",
                              nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK;
}

bool stageReadOnlyFolder(const std::filesystem::path& folder) {
  {
    // Makes a valid store first, so that the lack of write access is the one thing wrong with it.
    // The inner scope closes it before access is taken away.
    auto store = SqliteStore::open(storeFile(folder));
    if (!store) return false;
  }
  if (::geteuid() != 0) {
    ::chmod(storeFile(folder).c_str(), 0400);
    // The folder loses its write permission as well as the file, so SQLite cannot create its
    // companion files beside the store either.
    return ::chmod(folder.c_str(), 0500) == 0;
  }
  // Root writes through modes; a read-only mount of the folder stops it.
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  // Linux ignores the read-only flag on the call that makes a bind mount, so a second call has to
  // set it. If that one fails, the first mount is undone here, because a false return skips the
  // test before the guard that would unstage it exists.
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    ::umount(folder.c_str());
    return false;
  }
  return true;
}

void unstageReadOnlyFolder(const std::filesystem::path& folder) {
  // Takes the same branch as the staging did, as the user is the same. Giving the folder its write
  // permission back is enough for its files to be deleted, even the one with mode 0400.
  if (::geteuid() != 0) {
    ::chmod(folder.c_str(), 0700);
    return;
  }
  if (::umount(folder.c_str()) != 0) {
    // Kept at once, since the next umount2 call may overwrite errno before the message is built.
    const int error = errno;
    // Detached at once even while a file in it is open, so no mount outlives the test.
    ::umount2(folder.c_str(), MNT_DETACH);
    ADD_FAILURE() << "unmounting " << folder << " failed: " << std::strerror(error);
  }
}

// The guard calls unstage without testing for null, so a case with nothing to undo needs this
// function.
void unstageNothing(const std::filesystem::path&) {}

// Undoes a staging however the test ends, after closing the controller, which may still hold the
// store open in the staged folder.
class StagedStore {
 public:
  StagedStore(const BadStoreCase& c, std::filesystem::path folder,
              std::unique_ptr<DataController>& controller)
      : case_(c), folder_(std::move(folder)), controller_(controller) {}
  // A copy would undo the same staging a second time.
  StagedStore(const StagedStore&) = delete;
  StagedStore& operator=(const StagedStore&) = delete;
  ~StagedStore() {
    controller_.reset();
    case_.unstage(folder_);
  }

 private:
  // The case and the controller pointer are held by reference and must outlive the guard.
  // Referring to the pointer itself lets the destructor close whichever controller it owns at that
  // moment.
  const BadStoreCase& case_;
  const std::filesystem::path folder_;
  std::unique_ptr<DataController>& controller_;
};

// A file that cannot be opened gives an empty string, because the stream iterators are at their
// end from the start.
std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class BadStoreTest : public StoreTest, public testing::WithParamInterface<BadStoreCase> {};

TEST_P(BadStoreTest, LoadFailsWithItsKindAndLaterOperationsReportIt) {
  const BadStoreCase& c = GetParam();
  const auto folder = folderOf(SqliteURL::applicationSupport, true).value();
  if (!c.stage(folder)) GTEST_SKIP() << "this machine cannot stage " << c.name;
  // Declared first, so it undoes the staging after every other local has closed its files.
  const StagedStore staged(c, folder, controller_);
  // Read after staging and before the controller first touches the store, so it is the state that
  // the last check compares with.
  const std::string bytesBefore = fileBytes(storeFile(folder));

  std::vector<Error> handled;
  // Has to be set before the first call for the container, as that call loads the store and
  // reports the failure.
  controller_->setErrorHandler([&](const Error& e) { handled.push_back(e); });
  LogCapture capture;
  auto container = controller_->persistentContainer();
  auto inserted = insertAll(*controller_, {std::make_shared<TestZoneRecord>(Uuid::random(), "A")});
  auto contains = awaitResult<bool>(
      [&](auto done) { controller_->containsDisabledZone(Uuid::random(), done); });
  const auto sync = controller_->getSDKConfigurationSync();

  ASSERT_TRUE(container->loadError());
  EXPECT_EQ(dataControllerErrorKind(*container->loadError()), c.kind)
      << container->loadError()->localizedDescription;
  // Four calls meet the broken store, yet the handler hears of it once; the later operations hand
  // the same error to their own callers instead.
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled.front(), *container->loadError());
  const auto errors = capture.events(DataController::kLogScope);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().level, LogLevel::error);
  EXPECT_EQ(errors.front().message, DataController::kLoadFailedMessage);
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error(), *container->loadError());
  ASSERT_FALSE(contains);  // a failure, never "not disabled"
  // The synchronous read has its own status for a failure, so a broken store is not mistaken for
  // one without a configuration.
  EXPECT_EQ(sync.status, SDKConfigurationReadStatus::failed);

  EXPECT_EQ(fileBytes(storeFile(folder)), bytesBefore);
}

// Pairs each staging with the error kind it must produce and the function that undoes it.
INSTANTIATE_TEST_SUITE_P(
    Stores, BadStoreTest,
    testing::Values(BadStoreCase{"notADatabase", DataControllerError::notADatabase,
                                 stageNotADatabase, unstageNothing},
                    BadStoreCase{"newerSchema", DataControllerError::newerSchema, stageNewerSchema,
                                 unstageNothing},
                    BadStoreCase{"readOnlyFolder", DataControllerError::readOnly,
                                 stageReadOnlyFolder, unstageReadOnlyFolder}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataControllerTest, MissingDataDirectoryIsALoadError) {
  const auto file = directory_.path() / "plain-file";
  std::ofstream(file) << "x";
  // Must come before the first call for the container. That call still returns a container, which
  // carries the error instead of a store.
  setDataDirectoryOverride(file);  // a file where the data directory should be
  auto container = controller_->persistentContainer();
  ASSERT_TRUE(container->loadError());
  EXPECT_EQ(dataControllerErrorKind(*container->loadError()), DataControllerError::noDirectory);
}

// Saves rows into the store until a save fails. The count of saves reported and the kind of the
// failure (-1 when none failed).
std::pair<std::int64_t, int> fillUntilFailure(const std::filesystem::path& file) {
  // Works on a store and context of its own, without the controller, so the same code can run in
  // this process or in a child.
  auto slot = std::make_shared<StoreSlot>();
  auto opened = SqliteStore::open(file);
  if (!opened) return {0, static_cast<int>(dataControllerErrorKind(opened.error()).value())};
  slot->store = std::move(*opened);
  SqliteObjectContext context(slot, std::make_shared<ImmediateExecutor>(), Clock::system());
  std::int64_t saved = 0;
  // The bound is far out of reach: 256 KiB is 262144 bytes, room for about 131 names of 2000
  // bytes. A result of -1 therefore means that the limit did not take effect.
  for (int i = 0; i < 100000; ++i) {
    auto row = std::dynamic_pointer_cast<StoredObject>(context.insertNewObject("ZoneInfo").value());
    row->setString("name", std::string(2000, 'x'));
    // A different id per row, so that a save cannot fail over a repeated key before space runs
    // out.
    row->setString("uniqueIdString", std::to_string(i));
    auto done = context.save();
    if (!done) {
      // The row that failed is not counted. An error that carries no kind of its own is reported
      // as ioError.
      return {saved,
              static_cast<int>(
                  dataControllerErrorKind(done.error()).value_or(DataControllerError::ioError))};
    }
    ++saved;
  }
  return {saved, -1};
}

void reportFillUntilFailure(const std::filesystem::path& file, int reportFd) {
  const auto result = fillUntilFailure(file);
  // Both numbers are widened to the same type, so the message is a fixed 16 bytes without padding,
  // and the parent reads it into an array of the same form.
  const std::int64_t message[2] = {result.first, result.second};
  (void)!::write(reportFd, message, sizeof message);
}

// The variable exists for the call that initializes it. The name must be the one the test passes
// to spawnChild.
[[maybe_unused]] const bool kRunsAsFiller = runAsChild("fillUntilFailure", reportFillUntilFailure);

// A full disk: a tiny tmpfs where this process may mount one, else a child whose file size limit
// stands for it. The save that does not fit fails with a clear error, every save reported before
// it is in the store afterwards, and the store passes its integrity check.
TEST_F(DataControllerTest, FullDiskFailsTheSaveThatDoesNotFitAndKeepsEarlierOnes) {
  const auto folder = folderOf(SqliteURL::applicationSupport, true).value();
  const auto file = storeFile(folder);
  // The folder has to exist already, as it is the mount point. Without the right to mount, the
  // call fails and the test takes the child process instead.
  const bool mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
  std::pair<std::int64_t, int> outcome{0, -1};
  if (mounted) {
    outcome = fillUntilFailure(file);
  } else {
    // The store is created here, outside the limit, so the child meets the limit while saving and
    // not while setting up the schema.
    ASSERT_TRUE(SqliteStore::open(file));
    // A file size limit belongs to a process, so giving it to a child leaves this one free to open
    // and check the store afterwards.
    const auto [child, report] = spawnChild("fillUntilFailure", file, 256 * 1024);
    ASSERT_GT(child, 0);
    std::int64_t message[2] = {0, -1};
    ASSERT_TRUE(readReport(report, message, sizeof message));
    ::close(report);
    ::waitpid(child, nullptr, 0);
    outcome = {message[0], static_cast<int>(message[1])};
  }
  // At least one save must have succeeded, or the check that earlier saves are kept would prove
  // nothing.
  EXPECT_GT(outcome.first, 0);
  if (mounted) {
    EXPECT_EQ(outcome.second, static_cast<int>(DataControllerError::diskFull));
  } else {
    // SQLite reports a write past the size limit as an I/O error, not as a full disk.
    EXPECT_THAT(outcome.second, testing::AnyOf(static_cast<int>(DataControllerError::diskFull),
                                               static_cast<int>(DataControllerError::ioError)));
  }

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  // integrity_check gives a single row, "ok", when it finds no problem, and rows that describe the
  // problems otherwise.
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
  // Equality works in both directions: a lost save would make the count smaller, and a trace of
  // the failed one would make it larger.
  EXPECT_EQ(countOf(*controller_, "ZoneInfo"), static_cast<std::size_t>(outcome.first));
  // Closes the store before the file system beneath it is detached.
  controller_.reset();
  if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace zanthe
