// DiskUtil: small JSON files in the caches directory, for the disk dictionary and the disk
// queue. Nothing is reported to the caller: failures are logged at warn level under the scope
// "Storage", and a file that exists but does not decode is deleted and read as absent, so a
// damaged file heals itself.
//
//   DiskUtil::writeToDisk(dir / "1.json", state);
//   std::optional<ZoneState> back = DiskUtil::readFromDisk<ZoneState>(dir / "1.json");
//
// A file holds the compact JSON text of one value (dates as seconds since 2001-01-01). A write
// goes to a hidden temporary file in the same directory (".<name>.tmp-<pid>-XXXXXX") and is
// renamed into place, so readers see the old or the new content, never a part; the directory is
// synced after the rename and after a removal, so what was acknowledged survives a power loss.
// A process killed mid-write leaves its temporary file behind; `removeAbandonedTemporaries`,
// run when a store opens, takes those of processes that no longer run. All operations are
// synchronous and may be called from any thread; calls on one file are not coordinated here.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "platform/Error.hpp"
#include "platform/Json.hpp"

namespace zanthe {

class DiskUtil {
 public:
  DiskUtil() = delete;

  static constexpr std::string_view kLogScope = "Storage";
  static constexpr std::string_view kNoCacheDirectoryMessage = "Could not retrieve cache directory";

  // The caches directory (neither checked nor created), or an error with the message above.
  static std::expected<std::filesystem::path, Error> getCacheDirectoryUrl();

  // Encodes `value` and replaces the file with it; true when the file now holds it. The directory
  // must exist; nothing is created. A value that does not encode, or holds a NaN or an infinity,
  // leaves the file untouched.
  template <class T>
  static bool writeToDisk(const std::filesystem::path& url, const T& value);

  // The decoded value. A missing file gives nothing; a file that exists but does not decode as T
  // gives nothing and is deleted; a file that cannot be read (a transient error) gives nothing, is
  // logged and is kept.
  template <class T>
  static std::optional<T> readFromDisk(const std::filesystem::path& url);

  // Removes a file or a directory with its contents; nothing at `url` is fine.
  static void removeFromDisk(const std::filesystem::path& url);

  // Removes the temporary files in `directory` that writes of an earlier process left (a process
  // that is no longer running, or one of a build that did not name its temporaries by process);
  // those of running processes, this one included, stay.
  static void removeAbandonedTemporaries(const std::filesystem::path& directory);
  // The mkostemp template of a temporary file for `target`, in its directory:
  // ".<name>.tmp-<this pid>-XXXXXX", the form `removeAbandonedTemporaries` recognises.
  static std::string temporaryTemplateFor(const std::filesystem::path& target);

  // Entries directly inside `directory`, sorted by name as text ("10.json" before "9.json"),
  // names beginning with a dot left out. A directory that cannot be read gives an empty list.
  static std::vector<std::filesystem::path> listSubPaths(const std::filesystem::path& directory);

  // Success when `name` can be one path component below the caches directory: not empty, not
  // "." or "..", without "/" or NUL.
  static std::expected<void, Error> validateStorageName(std::string_view name);

  // caches/`folder`/`name`, created with its parents; fails for an invalid name, a missing caches
  // directory or a directory that cannot be made.
  static std::expected<std::filesystem::path, Error> createStorageDirectory(std::string_view folder,
                                                                            std::string_view name);

  // The absolute file URL text of `url`, as log lines show it.
  static std::string fileUrlString(const std::filesystem::path& url);

  // A file-system failure as it crosses into logs and construction errors.
  static Error fileSystemError(const std::error_code& ec);

 private:
  // Identity of a file as it was read, so that deleting a damaged file never deletes a good one
  // renamed into its place meanwhile.
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };
  enum class ReadStatus { read, missing, failed };
  struct ReadResult {
    ReadStatus status = ReadStatus::missing;
    std::string text;
    FileIdentity identity;
  };

  static std::optional<std::string> encodeForDisk(const json::Value& value, Error& error);
  static bool writeText(const std::filesystem::path& url, const std::string& text,
                        const std::string& description);
  static void logWriteFailure(const std::string& description, const Error& error);
  static ReadResult readText(const std::filesystem::path& url);
  static void removeDamaged(const std::filesystem::path& url, FileIdentity identity);
};

template <class T>
bool DiskUtil::writeToDisk(const std::filesystem::path& url, const T& value) {
  json::Value encoded;
  try {
    encoded = json::encode(value);
  } catch (const std::exception& e) {
    logWriteFailure(std::string("a value of type ") + typeid(T).name(),
                    Error{"EncodingError", 0, e.what()});
    return false;
  }
  Error error;
  const auto text = encodeForDisk(encoded, error);
  if (!text) {
    logWriteFailure(json::encodeText(encoded), error);
    return false;
  }
  return writeText(url, *text, *text);
}

template <class T>
std::optional<T> DiskUtil::readFromDisk(const std::filesystem::path& url) {
  ReadResult file = readText(url);
  if (file.status != ReadStatus::read) return std::nullopt;
  auto decoded = json::decode<T>(file.text);
  if (!decoded) {
    removeDamaged(url, file.identity);
    return std::nullopt;
  }
  return std::move(*decoded);
}

}  // namespace zanthe
