/*
 * Carries out the file work behind the header's templates. A write passes through encodeForDisk to
 * writeText, which fills a temporary file and renames it over the target; a read passes through
 * readText, whose recorded file identity lets removeDamaged tell the file that failed to decode
 * from a newer one. temporaryTemplateFor and temporaryWriter must agree on one name form, or
 * leftovers are no longer recognised. Opening a store runs createStorageDirectory first and
 * removeAbandonedTemporaries after it.
 */
#include "core/support/storage/DiskUtil.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/logging/LogFactory.hpp"
#include "platform/CachesDirectory.hpp"
#include "platform/PosixFiles.hpp"

namespace zanthe {
namespace {

Logger& storageLogger() {
  // Created on the first call and shared from then on; initialisation of a local static is
  // thread-safe.
  static const std::shared_ptr<Logger> logger =
      LogFactory::create(std::string(DiskUtil::kLogScope));
  return *logger;
}

// Between the hidden target name and "<pid>-XXXXXX" in a temporary file's name.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // the XXXXXX of mkostemp

// The writer of a temporary file named ".<target>.tmp-<pid>-XXXXXX": its pid, 0 for the form
// without a pid (".<target>.tmp-XXXXXX") that builds before named them by process wrote, or
// nothing when the name is no temporary of ours.
std::optional<long> temporaryWriter(std::string_view name) {
  if (!name.starts_with('.')) return std::nullopt;
  // Searches from the end because the target's own name may contain the marker. Position 0, as in
  // ".tmp-aB3xYz", would mean an empty target name and is rejected.
  const std::size_t marker = name.rfind(kTemporaryMarker);
  if (marker == std::string_view::npos || marker == 0) return std::nullopt;
  std::string_view rest = name.substr(marker + kTemporaryMarker.size());
  // Cannot be mistaken for the form with a pid, which needs at least eight characters here: one
  // digit, the dash and the suffix.
  if (rest.size() == kTemporarySuffixLength) return 0;
  // For ".1.json.tmp-4321-aB3xYz" the rest is "4321-aB3xYz": 11 characters with the dash at 4,
  // which leaves 11 - 4 - 1 = 6 for the suffix.
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || rest.size() - dash - 1 != kTemporarySuffixLength) {
    return std::nullopt;
  }
  long pid = 0;
  const auto [stop, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  // A pid of 0 or less must not get through: kill would take it as a process group, and 0 already
  // stands for the form without a pid.
  if (error != std::errc() || stop != rest.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

// Signal 0 delivers nothing and just checks that the process exists. A pid since reused by another
// process counts as running, so its old temporary file stays until a later cleanup finds the pid
// free.
bool isRunning(long pid) {
  if (pid == static_cast<long>(::getpid())) return true;
  // EPERM: it runs, as another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

Error errorFromCode(int code) {
  return DiskUtil::fileSystemError(std::error_code(code, std::generic_category()));
}

// Descends through arrays and object values, because JSON has no notation for NaN or infinity and
// one such number at any depth spoils the whole text. Empty containers pass.
bool allNumbersFinite(const json::Value& value) {
  switch (value.type()) {
    case json::Value::value_t::number_float:
      return std::isfinite(value.get<double>());
    case json::Value::value_t::array:
    case json::Value::value_t::object:
      return std::ranges::all_of(value,
                                 [](const json::Value& item) { return allNumbersFinite(item); });
    default:
      return true;
  }
}

}  // namespace

std::expected<std::filesystem::path, Error> DiskUtil::getCacheDirectoryUrl() {
  if (auto directory = CachesDirectory::url()) return *directory;
  return std::unexpected(Error{"DiskUtil", 0, std::string(kNoCacheDirectoryMessage)});
}

// `error` is set only when nothing is returned.
std::optional<std::string> DiskUtil::encodeForDisk(const json::Value& value, Error& error) {
  if (!allNumbersFinite(value)) {
    error = Error{"EncodingError", 0, "A number that is not finite cannot be written as JSON"};
    return std::nullopt;
  }
  return json::encodeText(value);
}

void DiskUtil::logWriteFailure(const std::string& description, const Error& error) {
  storageLogger().warn("Unable to write " + description + " to disk", error);
}

bool DiskUtil::writeText(const std::filesystem::path& url, const std::string& text,
                         const std::string& description) {
  // The temporary file is hidden, so listings never show it, and sits in the target's directory,
  // so the rename cannot cross file systems.
  std::string temporary = temporaryTemplateFor(url);
  // mkostemp replaces the X's inside `temporary` itself, so from here on the string holds the real
  // name that rename and unlink need.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600: only this user reads
  if (fd < 0) {
    logWriteFailure(description, errorFromCode(errno));
    return false;
  }
  // `failure` keeps the first error of the sequence; each later step runs only while it is 0,
  // except close, which must release the descriptor in either case.
  int failure = writeAll(fd, text);
  // The data must reach the disk before the rename; otherwise a power loss could leave the new
  // name pointing at incomplete content.
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), url.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    logWriteFailure(description, errorFromCode(failure));
    return false;
  }
  // Syncing the file does not cover its directory entry, so the rename needs a sync of its own.
  syncDirectory(url.parent_path());
  return true;
}

// The status decides what the caller may do: only `read` lets readFromDisk go on to decode and
// possibly delete the file, while `missing` and `failed` leave the disk alone.
DiskUtil::ReadResult DiskUtil::readText(const std::filesystem::path& url) {
  ReadResult result;
  const int fd = ::open(url.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return result;  // missing: nothing to say
    result.status = ReadStatus::failed;
    storageLogger().warn("Unable to read " + fileUrlString(url) + " from disk",
                         errorFromCode(errno));
    return result;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the identity belongs to the bytes read even if
  // another file is renamed into place meanwhile.
  int failure = ::fstat(fd, &st) != 0 ? errno : 0;
  // Opening a directory for reading succeeds, so it is caught here. Reporting it as failed keeps
  // it from being deleted as a damaged file.
  if (failure == 0 && S_ISDIR(st.st_mode)) failure = EISDIR;
  if (failure == 0) failure = readAll(fd, result.text);
  ::close(fd);
  if (failure != 0) {
    result.status = ReadStatus::failed;
    // Drops whatever part was read before the error.
    result.text.clear();
    storageLogger().warn("Unable to read " + fileUrlString(url) + " from disk",
                         errorFromCode(failure));
    return result;
  }
  result.status = ReadStatus::read;
  result.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return result;
}

void DiskUtil::removeDamaged(const std::filesystem::path& url, FileIdentity identity) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link does not match the identity of the file
  // read through it and is kept.
  if (::lstat(url.c_str(), &st) != 0) return;
  if (static_cast<std::uint64_t>(st.st_dev) != identity.device ||
      static_cast<std::uint64_t>(st.st_ino) != identity.inode) {
    return;  // replaced since it was read: the new content is not ours to judge
  }
  removeFromDisk(url);
}

void DiskUtil::removeFromDisk(const std::filesystem::path& url) {
  std::error_code ec;
  // Does not follow links: a link whose target is gone still counts as present and is removed, and
  // remove_all deletes a link rather than what it points to.
  const auto status = std::filesystem::symlink_status(url, ec);
  if (ec || !std::filesystem::exists(status)) return;
  std::filesystem::remove_all(url, ec);
  if (ec) {
    storageLogger().warn("Unable to remove " + fileUrlString(url) + " from disk",
                         fileSystemError(ec));
    return;
  }
  syncDirectory(url.parent_path());
}

// For "1.json" and pid 4321 the name is ".1.json.tmp-4321-XXXXXX". mkostemp requires the six X's
// at the very end.
std::string DiskUtil::temporaryTemplateFor(const std::filesystem::path& target) {
  return (target.parent_path() / std::string(".")
                                     .append(target.filename().string())
                                     .append(kTemporaryMarker)
                                     .append(std::to_string(::getpid()))
                                     .append("-XXXXXX"))
      .string();
}

void DiskUtil::removeAbandonedTemporaries(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  bool removed = false;
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto writer = temporaryWriter(name);
    // A running process may be between creating its file and renaming it; deleting the file then
    // would make that write fail. Writer 0 names no process to ask about, so such a file is
    // removed.
    if (!writer || (*writer != 0 && isRunning(*writer))) continue;
    std::error_code removal;
    // False without an error means the file was already gone, for instance because another process
    // cleaned up at the same time.
    if (std::filesystem::remove(it->path(), removal)) {
      removed = true;
    } else if (removal) {
      storageLogger().warn("Unable to remove " + fileUrlString(it->path()) + " from disk",
                           fileSystemError(removal));
    }
  }
  // One sync covers all the removals.
  if (removed) syncDirectory(directory);
}

std::vector<std::filesystem::path> DiskUtil::listSubPaths(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& entry = it->path();
    if (entry.filename().string().starts_with('.')) continue;
    entries.push_back(entry);
  }
  // An error part-way discards the entries collected so far, so callers never take a partial
  // listing for the whole directory.
  if (ec) {
    storageLogger().warn("Unable to enumerate " + fileUrlString(directory) + " on disk",
                         fileSystemError(ec));
    return {};
  }
  std::ranges::sort(entries, {},
                    [](const std::filesystem::path& p) { return p.filename().string(); });
  return entries;
}

std::expected<void, Error> DiskUtil::validateStorageName(std::string_view name) {
  // A slash could lead elsewhere, and a name starting with one would replace the whole path when
  // joined with `/`. A NUL would cut the path short in system calls that take C strings.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::unexpected(Error{"DiskUtil", 1,
                                 "Invalid storage name: it must be one path component without "
                                 "\"/\", \"..\" or NUL"});
  }
  return {};
}

std::expected<std::filesystem::path, Error> DiskUtil::createStorageDirectory(
    std::string_view folder, std::string_view name) {
  if (auto valid = validateStorageName(name); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  auto caches = getCacheDirectoryUrl();
  if (!caches) return std::unexpected(std::move(caches.error()));
  std::filesystem::path directory = *caches / folder / name;
  std::error_code ec;
  // A directory that already exists is no error, so reopening a store takes the same path as
  // creating it.
  std::filesystem::create_directories(directory, ec);
  if (ec) return std::unexpected(fileSystemError(ec));
  return directory;
}

Error DiskUtil::fileSystemError(const std::error_code& ec) {
  return Error{"FileSystemError", ec.value(), ec.message()};
}

std::string DiskUtil::fileUrlString(const std::filesystem::path& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(url, ec);
  // Making a relative path absolute needs the current directory, which may be unavailable; the log
  // line then shows the path as given.
  if (ec) absolute = url;
  std::string text = "file://";
  for (const char ch : absolute.string()) {
    // Unsigned, because a negative char would give a negative index into kHex for bytes above
    // 0x7F.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      text.push_back(ch);
    } else {
      // Escapes byte by byte: a space, 0x20, becomes "%20", and a two-byte UTF-8 character such as
      // C3 A9 becomes "%C3%A9".
      text.push_back('%');
      text.push_back(kHex[c >> 4]);
      text.push_back(kHex[c & 0x0f]);
    }
  }
  return text;
}

}  // namespace zanthe
