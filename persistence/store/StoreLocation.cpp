/*
 * Works out the folder and file names of the store, creates the folders with private permissions,
 * and checks for or deletes files there. Paths are built from the data directory on each call, so
 * a changed override affects the next call and not paths already returned. That override is the
 * only shared state and is guarded by a mutex.
 */
#include "persistence/store/StoreLocation.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "persistence/DataControllerError.hpp"
#include "platform/PosixFiles.hpp"

namespace zanthe {
namespace {

// The mutex guards the directory; hold it for each read and write.
struct OverrideSlot {
  std::mutex mutex;
  std::optional<std::filesystem::path> directory;
};

OverrideSlot& overrideSlot() {
  static OverrideSlot* const slot = new OverrideSlot();  // never destroyed
  return *slot;
}

std::optional<std::filesystem::path> dataDirectory() {
  {
    OverrideSlot& slot = overrideSlot();
    std::lock_guard lock(slot.mutex);
    // Returns a copy made under the lock, so a later override cannot change it in the caller's
    // hands. The environment is consulted only after the lock is released.
    if (slot.directory) return slot.directory;
  }
  return userBaseDirectory("XDG_DATA_HOME", ".local/share");
}

}  // namespace

std::optional<SqliteURL> sqliteURLFromRawValue(int rawValue) {
  switch (rawValue) {
    case 0:
      return SqliteURL::documents;
    case 1:
      return SqliteURL::applicationSupport;
    default:
      return std::nullopt;
  }
}

std::expected<void, Error> createPrivateDirectories(const std::filesystem::path& directory) {
  std::filesystem::path current;
  // mkdir makes one level at a time, so the path grows part by part: /a/b tries /, then /a, then
  // /a/b. Levels made before a failure stay.
  for (const auto& part : directory) {
    current /= part;
    // EEXIST is accepted, which also makes it harmless when another process creates the same
    // folder at the same moment.
    if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(
          makeError(DataControllerError::noDirectory,
                    "cannot create " + current.string() + ": " + std::strerror(errno)));
    }
  }
  struct stat info {};
  // EEXIST is also reported for a plain file, so this check confirms a folder. stat follows
  // symbolic links, so a link to a folder passes. An empty path skips the loop and fails here.
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::unexpected(
        makeError(DataControllerError::noDirectory, directory.string() + " is not a folder"));
  }
  return {};
}

std::expected<std::filesystem::path, Error> folderOf(SqliteURL location, bool create) {
  const auto base = dataDirectory();
  if (!base) {
    return std::unexpected(
        makeError(DataControllerError::noDirectory, "the user has no data directory"));
  }
  std::filesystem::path folder = *base / kStoreBaseFolderName;
  folder /= location == SqliteURL::documents ? kDocumentsFolderName : kApplicationSupportFolderName;
  if (create) {
    if (auto made = createPrivateDirectories(folder); !made) return std::unexpected(made.error());
  }
  return folder;
}

std::filesystem::path storeFile(const std::filesystem::path& folder) {
  return folder /
         (std::string(kSqliteFilename) + "." + std::string(toString(SqliteExtension::sqlite)));
}

bool storeExist(SqliteURL location) {
  // Passes false for create, so asking never makes a folder. No data directory counts as no store,
  // and so does a failed lookup.
  const auto folder = folderOf(location, false);
  if (!folder) return false;
  std::error_code ignored;
  return std::filesystem::exists(storeFile(*folder), ignored);
}

void setDataDirectoryOverride(std::optional<std::filesystem::path> directory) {
  OverrideSlot& slot = overrideSlot();
  std::lock_guard lock(slot.mutex);
  slot.directory = std::move(directory);
}

// SQLite names its companions by adding -shm or -wal to the whole file name, so after the last dot
// they read as the extensions sqlite-shm and sqlite-wal.
std::string_view toString(SqliteExtension extension) {
  switch (extension) {
    case SqliteExtension::sqlite:
      return "sqlite";
    case SqliteExtension::sqliteShm:
      return "sqlite-shm";
    case SqliteExtension::sqliteWal:
      return "sqlite-wal";
  }
  return "sqlite";
}

std::optional<SqliteExtension> sqliteExtensionFromString(std::string_view text) {
  // Compares against toString, so the texts are defined once. A new extension must also be added
  // to kAllSqliteExtensions to be found here.
  for (SqliteExtension e : kAllSqliteExtensions) {
    if (toString(e) == text) return e;
  }
  return std::nullopt;
}

bool deleteFile(const std::filesystem::path& folder, std::string_view fileName,
                std::string_view extension) {
  const std::filesystem::path file =
      folder / (std::string(fileName) + "." + std::string(extension));
  std::error_code ignored;
  if (!std::filesystem::exists(file, ignored)) return false;
  std::filesystem::remove(file, ignored);
  // Looks again instead of using remove's result, so a file that another process deleted in
  // between still counts as gone.
  return !std::filesystem::exists(file, ignored);
}

}  // namespace zanthe
