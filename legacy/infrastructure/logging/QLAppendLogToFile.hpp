// File logging of the older layer: texts appended to named files below the application's
// Documents directory.
//
//   QLAppendLogToFile("Engine (24-12-2026@17.34.30).txt", "started\n");
//   QLDocumentsDirectory::setOverride(testDir);  // tests
//
// The Documents directory is $XDG_DATA_HOME (when absolute), else $HOME/.local/share, then
// "QLZantheSDK/Documents". A file name may hold "/" to name a file in a subfolder; it must stay
// inside the Documents directory, so an absolute name or one with a ".." component is refused.
// Folders are created 0700 and files 0600 (a log may carry identifiers of the user); existing
// files keep their mode. Each append opens the file with O_APPEND, writes the text in one write,
// flushes it to storage and closes it, so appends from many threads or processes never overwrite
// each other. No separator is added. Thread-safe without a lock of its own.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

class QLDocumentsDirectory {
 public:
  static constexpr const char* kFolderName = "QLZantheSDK";
  static constexpr const char* kDocumentsName = "Documents";
  static constexpr const char* kErrorDomain = "QLFileLogError";

  // Nothing when the machine names no data directory.
  static std::optional<std::filesystem::path> url();
  // Replaces the answer of url() until reset with nullopt. Thread-safe.
  static void setOverride(std::optional<std::filesystem::path> directory);
};

// The path of `name` below the Documents directory; an error for an empty or absolute name, a
// name with a ".." component, or when there is no Documents directory.
std::expected<std::filesystem::path, Error> QLDocumentFilePathForName(std::string_view name);

// Appends `text` to the Documents file `name`, creating it (and its folders) when missing. False
// when the name is refused or the file could not be written; nothing is reported otherwise.
bool QLAppendLogToFile(std::string_view name, std::string_view text);

// Appends `text` to the file at `path` as QLAppendLogToFile does, creating the file 0600 and its
// missing folders 0700.
bool QLAppendTextToPath(const std::filesystem::path& path, std::string_view text);

}  // namespace zanthe
