/*
 * Moves a live store between folders using real files in a temporary data directory, then checks
 * both the disk and the container that goes on using the store. The fixture plants a store in the
 * documents folder and adds one row through the controller, so each migration starts from a store
 * in use. Results are judged by the files present and their modes, by the path the container
 * reports, and by the number of rows still readable. A move that cannot be made has to leave the
 * container working on its old path.
 */
#include "persistence/PersistantStoreMigrator.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/logging/QLLogMsg.hpp"
#include "persistence/tests/StoreTestSupport.hpp"
#include "testing/PersistenceRecords.hpp"

namespace zanthe {
namespace {

// Uses the overload that takes an error code, so a path that cannot be examined counts as absent
// instead of throwing out of the test.
bool fileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

mode_t modeOf(const std::filesystem::path& path) {
  // Zeroed first, so a failed stat yields mode 0, which matches neither of the modes the tests
  // expect.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type bits: a regular file with mode 0100600 compares as 0600.
  return info.st_mode & 0777;
}

class PersistantStoreMigratorTest : public StoreTest {
 protected:
  void SetUp() override {
    QLLogMsg::setSharedLogMsg(lines_);
    // A store in Documents, so the controller opens it there.
    documents_ = folderOf(SqliteURL::documents, true).value();
    // The controller already exists at this point, built by the base fixture, so the planted file
    // must be there before the insert below first makes it use its store.
    ASSERT_TRUE(SqliteStore::open(storeFile(documents_)));
    std::ofstream(documents_ / "notes.txt") << "kept";
    store(1);
  }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  void store(int count) {
    for (int i = 0; i < count; ++i) {
      // ASSERT_TRUE returns from this helper only; the calling test is marked failed but carries
      // on.
      ASSERT_TRUE(awaitResult<void>([&](auto done) {
        controller_->insert(std::make_shared<TestPendingEventRecord>(Uuid::random(), 2), done);
      }));
    }
  }
  std::size_t pendingRows() {
    std::size_t count = 0;
    withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
      count = context.execute(FetchRequest{.entityName = "PendingEvent"}).value().size();
    });
    return count;
  }

  std::shared_ptr<CapturingLogMsg> lines_ = std::make_shared<CapturingLogMsg>();
  std::filesystem::path documents_;
};

TEST_F(PersistantStoreMigratorTest, MovesTheStoreWithItsProtectionAndRemovesTheOldFiles) {
  PersistantStoreMigrator migrator(controller_->persistentContainer());
  const auto target = migrator.folderURL(SqliteURL::applicationSupport).value();
  ASSERT_FALSE(fileExists(target));
  migrator.migrate(target);

  // SQLite in write-ahead mode keeps recent commits in the -wal file and its index in -shm, so all
  // three files belong to the store.
  for (const char* extension : {"sqlite", "sqlite-shm", "sqlite-wal"}) {
    EXPECT_FALSE(fileExists(documents_ / (std::string("QLSQLiteCoreData.") + extension)))
        << extension;
  }
  // The unrelated file from SetUp shows that only the store's own files are deleted, not the
  // folder's contents.
  EXPECT_TRUE(fileExists(documents_ / "notes.txt"));
  EXPECT_EQ(modeOf(target), 0700u);
  EXPECT_EQ(modeOf(storeFile(target)), 0600u);
  EXPECT_EQ(controller_->persistentContainer()->storeFile(), storeFile(target));
  EXPECT_THAT(lines_->take(), testing::ElementsAre("migrate(store:toFolder:):79 Persistent store "
                                                   "has been migrated"));
  store(1);  // the container goes on with the moved store
  EXPECT_EQ(modeOf(target / "QLSQLiteCoreData.sqlite-wal"), 0600u);
  // The new controller is told nothing about the move, so it has to find the store in its new
  // folder from what is on disk.
  controller_ = reopen();
  EXPECT_EQ(controller_->persistentContainer()->storeFile(), storeFile(target));
  // One row from SetUp, carried over by the move, and one written afterwards.
  EXPECT_EQ(pendingRows(), 2u);
}

TEST_F(PersistantStoreMigratorTest, StoreAlreadyInTheTargetFolderIsLeftAlone) {
  PersistantStoreMigrator migrator(controller_->persistentContainer());
  // Source and target are the same folder here, so cleaning up "old" files after a move would
  // delete the store itself.
  migrator.migrate(migrator.folderURL(SqliteURL::documents).value());
  EXPECT_TRUE(fileExists(storeFile(documents_)));
  EXPECT_TRUE(lines_->take().empty());
  EXPECT_EQ(pendingRows(), 1u);
}

TEST_F(PersistantStoreMigratorTest, FailedMoveKeepsTheOldFilesInUse) {
  const auto blocked = directory_.path() / "blocked";
  std::ofstream(blocked) << "a file where the folder should be";
  PersistantStoreMigrator migrator(controller_->persistentContainer());
  // A regular file stands where the parent folder would be, so the folder "store" cannot be
  // created beneath it.
  migrator.migrate(blocked / "store");
  EXPECT_TRUE(fileExists(storeFile(documents_)));
  EXPECT_TRUE(lines_->take().empty());
  EXPECT_EQ(controller_->persistentContainer()->storeFile(), storeFile(documents_));
  store(1);
  EXPECT_EQ(pendingRows(), 2u);

  // A store file already at the target is never overwritten.
  const auto occupied = folderOf(SqliteURL::applicationSupport, true).value();
  std::ofstream(storeFile(occupied)) << "someone else's";
  migrator.migrate(occupied);
  EXPECT_EQ(controller_->persistentContainer()->storeFile(), storeFile(documents_));
  std::ifstream kept(storeFile(occupied));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "someone else's");
}

TEST(DeleteFileTest, AnswersWhetherTheFileWasThereAndIsGone) {
  TemporaryDirectory directory;
  EXPECT_FALSE(deleteFile(directory.path(), "QLSQLiteCoreData", "sqlite"));
  std::ofstream(directory.path() / "QLSQLiteCoreData.sqlite") << "x";
  EXPECT_TRUE(deleteFile(directory.path(), "QLSQLiteCoreData", "sqlite"));
  EXPECT_FALSE(fileExists(directory.path() / "QLSQLiteCoreData.sqlite"));
}

}  // namespace
}  // namespace zanthe
