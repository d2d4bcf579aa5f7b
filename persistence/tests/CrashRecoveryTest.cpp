#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <random>
#include <set>

#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/store/SqliteObjectContext.hpp"
#include "persistence/tests/StoreTestSupport.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/PersistenceRecords.hpp"

// GCC 12 at -O3 takes the inactive member of a std::expected for uninitialized (a false positive
// of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace zanthe {
namespace {

constexpr int kEventsPerPending = 3;

// What the writer reports: a save it saw succeed, or a deletion it is about to try (a kill may
// come after that save committed but before its report, so such a row may or may not be gone).
struct Report {
  enum Kind : std::uint8_t { saved, deleted, deleting };
  Kind kind = saved;
  Uuid::Bytes chain{};
};

bool send(int fd, const Report& report) {
  return ::write(fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
}

// The writer: saves pending events one by one and, with every third save, deletes the oldest one
// it saved in the same transaction; reports each save once it has succeeded. Runs until killed.
void runWriter(const std::filesystem::path& file, int reportFd) {
  auto slot = std::make_shared<StoreSlot>();
  auto opened = SqliteStore::open(file);
  if (!opened) ::_exit(3);
  slot->store = std::move(*opened);
  SqliteObjectContext context(slot, std::make_shared<ImmediateExecutor>(), Clock::system());
  std::deque<Uuid> saved;
  for (int i = 0; i < 1000000; ++i) {
    const TestPendingEventRecord record(Uuid::random(), kEventsPerPending);
    context.insert(record.getManagedObject(context));
    std::optional<Uuid> removed;
    if (i % 3 == 2 && !saved.empty()) {
      removed = saved.front();
      if (!send(reportFd, Report{Report::deleting, removed->bytes()})) ::_exit(5);
      const TestPendingEventRecord old(*removed, kEventsPerPending);
      const auto rows =
          context.execute(FetchRequest{.entityName = "PendingEvent", .predicate = old.storedKey()});
      for (const auto& row : rows.value()) context.deleteObject(row);
    }
    if (!context.save()) ::_exit(4);
    if (!send(reportFd, Report{Report::saved, record.chainId().bytes()})) ::_exit(5);
    saved.push_back(record.chainId());
    if (removed) {
      saved.pop_front();
      if (!send(reportFd, Report{Report::deleted, removed->bytes()})) ::_exit(5);
    }
  }
  ::_exit(0);
}

[[maybe_unused]] const bool kRunsAsWriter = runAsChild("crashWriter", runWriter);

std::string integrityOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return "cannot open";
  sqlite3_stmt* check = nullptr;
  std::string result = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  }
  sqlite3_finalize(check);
  sqlite3_close(db);
  return result;
}

class CrashRecoveryTest : public StoreTest {};

// Kills a writer at random points, many of them inside a transaction, and reopens the store after
// each kill: it passes its integrity check, holds every pending event reported saved (with all
// its events) and none reported deleted.
TEST_F(CrashRecoveryTest, KilledWriterLosesNothingReportedSaved) {
  const auto file = storeFile(folderOf(SqliteURL::applicationSupport, true).value());
  ASSERT_TRUE(SqliteStore::open(file));
  std::mt19937 random(20261231);
  std::set<Uuid> present;
  std::set<Uuid> deleted;
  std::set<Uuid> uncertain;  // a deletion was tried; its outcome was not reported
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round) {
    const auto [child, reports] = spawnChild("crashWriter", file);
    ASSERT_GT(child, 0);
    // Let the writer report a random number of saves, then kill it a random moment later.
    const int waitFor = std::uniform_int_distribution<int>(1, 40)(random);
    Report report;
    int received = 0;
    const auto take = [&] {
      const Uuid chain(report.chain);
      switch (report.kind) {
        case Report::saved:
          present.insert(chain);
          break;
        case Report::deleting:
          present.erase(chain);
          uncertain.insert(chain);
          break;
        case Report::deleted:
          uncertain.erase(chain);
          deleted.insert(chain);
          break;
      }
    };
    while (received < waitFor && readReport(reports, &report, sizeof report)) {
      take();
      ++received;
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(received, 0) << "the writer reported nothing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);
    // Reports written before the kill still count: the save they report had completed.
    while (readReport(reports, &report, sizeof report)) take();
    ::close(reports);

    ASSERT_EQ(integrityOf(file), "ok") << "round " << round;
    auto reopened = reopen();
    withContext(*reopened->persistentContainer(), [&](ObjectContext& context) {
      std::set<Uuid> stored;
      const auto rows = context.execute(MOPendingEvent::fetchRequest());
      ASSERT_TRUE(rows);
      for (const auto& row : *rows) {
        auto pending = std::dynamic_pointer_cast<MOPendingEvent>(row);
        const auto chain = Uuid::fromString(pending->triggerChainIdString().value_or(""));
        ASSERT_TRUE(chain);
        EXPECT_EQ(pending->triggerEvents().size(), static_cast<std::size_t>(kEventsPerPending));
        stored.insert(*chain);
      }
      for (const Uuid& chain : present) EXPECT_TRUE(stored.contains(chain)) << "lost a save";
      for (const Uuid& chain : deleted) EXPECT_FALSE(stored.contains(chain)) << "delete undone";
      // What a deletion left is now known; the next writer starts afresh.
      for (const Uuid& chain : uncertain) {
        (stored.contains(chain) ? present : deleted).insert(chain);
      }
      uncertain.clear();
    });
  }
  EXPECT_FALSE(present.empty());
}

}  // namespace
}  // namespace zanthe
