#include "persistence/PersistantStoreMigrator.hpp"

#include "core/logging/QLLogMsg.hpp"

namespace zanthe {

void PersistantStoreMigrator::migrate(const std::filesystem::path& toFolder) {
  const auto current = container_->storeFile();
  std::optional<std::filesystem::path> oldFolder;
  if (current) oldFolder = current->parent_path();
  std::error_code ignored;
  if (oldFolder && std::filesystem::equivalent(*oldFolder, toFolder, ignored)) return;
  if (oldFolder && oldFolder->lexically_normal() == toFolder.lexically_normal()) return;
  if (!createPrivateDirectories(toFolder)) return;
  if (!container_->moveStore(storeFile(toFolder))) return;
  if (oldFolder) {
    for (SqliteExtension extension : kAllSqliteExtensions) {
      deleteFile(*oldFolder, kSqliteFilename, toString(extension));
    }
  }
  if (auto log = QLLogMsg::sharedLogMsg()) {
    log->output(0, kMigrateFunction, kMigrateLine, kMigratedMessage);
  }
}

}  // namespace zanthe
