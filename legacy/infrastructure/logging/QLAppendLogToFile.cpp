/*
 * Resolves a log name to a path below the Documents directory, then appends text to that file. The
 * name is checked before the directory is looked up, and nothing is created on disk until both
 * steps have succeeded. The only state shared between calls is the directory override, held under
 * its mutex; the file is opened and closed within each append.
 */
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/PosixFiles.hpp"

namespace zanthe {
namespace {

std::mutex overrideMutex;  // guards documentsOverride
std::optional<std::filesystem::path> documentsOverride;

Error refused(std::string message) {
  return Error{QLDocumentsDirectory::kErrorDomain, 1, std::move(message)};
}

// Creates each missing folder of `directory` with mode 0700; true when it exists afterwards.
bool makeFolders(const std::filesystem::path& directory) {
  std::filesystem::path partial;
  for (const auto& part : directory) {
    partial /= part;
    // EEXIST is also given for a plain file of that name, so the directory check after the loop
    // decides.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code ec;
  return std::filesystem::is_directory(directory, ec);
}

}  // namespace

std::optional<std::filesystem::path> QLDocumentsDirectory::url() {
  {
    std::lock_guard lock(overrideMutex);
    if (documentsOverride) return documentsOverride;
  }
  auto base = userBaseDirectory("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / kFolderName / kDocumentsName;
}

void QLDocumentsDirectory::setOverride(std::optional<std::filesystem::path> directory) {
  std::lock_guard lock(overrideMutex);
  documentsOverride = std::move(directory);
}

std::expected<std::filesystem::path, Error> QLDocumentFilePathForName(std::string_view name) {
  if (name.empty()) return std::unexpected(refused("A log file needs a name."));
  const std::filesystem::path relative{std::string(name)};
  if (relative.is_absolute() || relative.has_root_name()) {
    return std::unexpected(refused("A log file name must not be an absolute path."));
  }
  // Whole components are compared, so "a..b.txt" passes while "a/../b.txt" does not.
  for (const auto& part : relative) {
    if (part == "..") {
      return std::unexpected(refused("A log file name must not contain \"..\"."));
    }
  }
  // A name ending in a slash, such as "logs/", has no last component to open.
  if (!relative.has_filename()) return std::unexpected(refused("A log file name names no file."));
  auto documents = QLDocumentsDirectory::url();
  if (!documents) return std::unexpected(refused("There is no Documents directory."));
  return *documents / relative;
}

bool QLAppendTextToPath(const std::filesystem::path& path, std::string_view text) {
  if (path.has_parent_path() && !makeFolders(path.parent_path())) return false;
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // One write for the whole text keeps a concurrent append from landing inside it.
  bool ok = writeAll(fd, text) == 0;
  // The call stands before ok, so the flush and the close run even after a failed write, and the
  // descriptor is released.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

bool QLAppendLogToFile(std::string_view name, std::string_view text) {
  auto path = QLDocumentFilePathForName(name);
  return path && QLAppendTextToPath(*path, text);
}

}  // namespace zanthe
