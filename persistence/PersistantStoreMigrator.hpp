// PersistantStoreMigrator: moves the container's store into another folder. It copies the store
// into "QLSQLiteCoreData.sqlite" in the target folder (made with mode 0700 when missing; the copy
// gets mode 0600 before anything is written), switches the container over to the copy and then
// deletes the old store files.
//
//   PersistantStoreMigrator migrator(DataController::instance().persistentContainer());
//   migrator.migrate(*migrator.folderURL(SqliteURL::applicationSupport));
//
// Reports nothing to the caller: a failed move leaves the old files in place and the store in
// use where it was. Runs on the caller's thread and waits for the store's queue.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "persistence/store/PersistentContainer.hpp"
#include "persistence/store/StoreLocation.hpp"

namespace zanthe {

class PersistantStoreMigrator {
 public:
  static constexpr const char* kMigratedMessage = "Persistent store has been migrated";
  static constexpr const char* kMigrateFunction = "migrate(store:toFolder:)";
  static constexpr int kMigrateLine = 79;

  explicit PersistantStoreMigrator(std::shared_ptr<PersistentContainer> container)
      : container_(std::move(container)) {}

  // The folder of the location (not created here).
  std::expected<std::filesystem::path, Error> folderURL(SqliteURL location) const {
    return folderOf(location, false);
  }

  void migrate(const std::filesystem::path& toFolder);

 private:
  std::shared_ptr<PersistentContainer> container_;
};

}  // namespace zanthe
