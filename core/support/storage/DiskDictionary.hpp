// DiskDictionary: a persistent map from text keys to codable values that lives only on disk, one
// JSON file per key in caches/"dictionaries"/<name>. Every read goes to the file and every write
// straight to it, so values survive restarts and every instance opened on the same name sees the
// others' writes at once.
//
//   auto states = DiskDictionary<std::string, ZoneState>::create("zoneState");
//   if (states) states->set(zoneId, state);
//
// A key's file is "key-" + the SHA-1 of the key's UTF-8 bytes in lower-case hex + ".json"; keys
// themselves are stored nowhere, so the dictionary cannot list them. Failures after construction
// are logged by DiskUtil and never reported. No lock: operations on one key from several threads
// are the caller's to order (the last completed write wins; a read never sees a partial file).
#pragma once

#include <concepts>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/storage/DiskUtil.hpp"
#include "platform/Error.hpp"

namespace zanthe {

namespace internal {

class DiskDictionaryFiles {
 public:
  static constexpr std::string_view kFolderName = "dictionaries";
  static constexpr std::string_view kFilePrefix = "key-";
  static constexpr std::string_view kFileExtension = ".json";

  // "key-" + SHA-1 hex of `key` + ".json".
  static std::string fileName(std::string_view key);
};

}  // namespace internal

template <class K, class V>
requires std::convertible_to<const K&, std::string_view>
class DiskDictionary {
 public:
  // Fails with the caches-directory error, the file system's error, or for a name that is not one
  // plain path component (see DiskUtil::validateStorageName). Removes the temporary files that
  // writes of an earlier process left.
  static std::expected<DiskDictionary, Error> create(std::string_view name) {
    auto directory =
        DiskUtil::createStorageDirectory(internal::DiskDictionaryFiles::kFolderName, name);
    if (!directory) return std::unexpected(std::move(directory.error()));
    DiskUtil::removeAbandonedTemporaries(*directory);
    return DiskDictionary(std::move(*directory));
  }

  // The stored value; nothing when the key was never written or its file was damaged (the file
  // is then deleted).
  std::optional<V> get(const K& key) const { return DiskUtil::readFromDisk<V>(pathForKey(key)); }

  // Stores `value`, replacing any previous one; nothing removes the key.
  void set(const K& key, const std::optional<V>& value) {
    if (value) {
      DiskUtil::writeToDisk(pathForKey(key), *value);
    } else {
      DiskUtil::removeFromDisk(pathForKey(key));
    }
  }

  // Reads, lets `change` edit the optional value, and writes the result back (nothing removes).
  // Not atomic against other writers of the same key.
  template <class F>
  requires std::invocable < F&, std::optional<V>
  & > void modify(const K& key, F&& change) {
    std::optional<V> value = get(key);
    change(value);
    set(key, value);
  }

  void remove(const K& key) { DiskUtil::removeFromDisk(pathForKey(key)); }

  // Removes every listed entry; the directory and its hidden entries stay.
  void removeAll() {
    for (const auto& entry : DiskUtil::listSubPaths(path_)) DiskUtil::removeFromDisk(entry);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit DiskDictionary(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path pathForKey(const K& key) const {
    return path_ / internal::DiskDictionaryFiles::fileName(std::string_view(key));
  }

  std::filesystem::path path_;
};

}  // namespace zanthe
