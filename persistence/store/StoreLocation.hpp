// StoreLocation: where the store file lives. Two candidate folders of the framework's own under
// the user's data directory ($XDG_DATA_HOME when absolute, else $HOME/.local/share, then
// "QLZantheSDK"): "Documents" and "Application Support". The store is the file
// "QLSQLiteCoreData.sqlite" directly inside one of them, with its "-shm" and "-wal" companions.
//
//   auto folder = folderOf(SqliteURL::applicationSupport, /*create=*/true);
//   std::filesystem::path file = storeFile(*folder);  // .../QLSQLiteCoreData.sqlite
//
// Folders are created with mode 0700. Tests point the base directory elsewhere with
// `setDataDirectoryOverride`. Thread-safe.
#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

inline constexpr std::string_view kSqliteFilename = "QLSQLiteCoreData";
inline constexpr std::string_view kStoreBaseFolderName = "QLZantheSDK";
inline constexpr std::string_view kDocumentsFolderName = "Documents";
inline constexpr std::string_view kApplicationSupportFolderName = "Application Support";

enum class SqliteURL { documents = 0, applicationSupport = 1 };

// 0 and 1 only.
std::optional<SqliteURL> sqliteURLFromRawValue(int rawValue);

// The folder of the location. With `create`, a missing folder (and the base above it) is made
// with mode 0700; without it the folder is answered whether it exists or not. An error of kind
// noDirectory when the user has no data directory or the folder cannot be made.
std::expected<std::filesystem::path, Error> folderOf(SqliteURL location, bool create);
// `folder`/QLSQLiteCoreData.sqlite.
std::filesystem::path storeFile(const std::filesystem::path& folder);
// Whether the main store file exists in the location (its companions are not looked at).
bool storeExist(SqliteURL location);

// Replaces the user's data directory for `folderOf` until reset with nullopt.
void setDataDirectoryOverride(std::optional<std::filesystem::path> directory);

enum class SqliteExtension { sqlite, sqliteShm, sqliteWal };

inline constexpr std::array<SqliteExtension, 3> kAllSqliteExtensions = {
    SqliteExtension::sqlite, SqliteExtension::sqliteShm, SqliteExtension::sqliteWal};

// "sqlite", "sqlite-shm", "sqlite-wal".
std::string_view toString(SqliteExtension extension);
// The exact texts above only.
std::optional<SqliteExtension> sqliteExtensionFromString(std::string_view text);

// Removes `folder`/`fileName`.`extension` when it exists. True when it existed and is gone.
bool deleteFile(const std::filesystem::path& folder, std::string_view fileName,
                std::string_view extension);

// Creates `directory` and its missing parents with mode 0700 (existing folders keep their mode).
std::expected<void, Error> createPrivateDirectories(const std::filesystem::path& directory);

}  // namespace zanthe
