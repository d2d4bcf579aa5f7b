/*
 * Keeps one encoded rule set per API key on disk and restores it on request. A save encodes the
 * rules, writes them to a temporary file and renames that over the target; a load reads the text
 * under the mutex and decodes it afterwards. Save, load and the existence check all take their
 * path from fileForCredentials, so they agree on which file belongs to a key.
 */
#include "legacy/rules/provider/QLRulesPersister.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/keychain/HMAC.hpp"
#include "core/support/storage/DiskUtil.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"
#include "platform/PosixFiles.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

namespace {

void logLine(std::int32_t severity, int line, const std::string& message) {
  internal::QLRulesLogLine(severity, "QLRulesPersister", line, message);
}

// The temporaries of builds that named them ".<uuid>.tmp", without the writer's pid: none of
// them can belong to a save still running.
void removeUnnamedTemporaries(const std::filesystem::path& directory) {
  constexpr std::string_view kSuffix = ".tmp";
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  // A directory that does not exist yet sets ec, so the loop ends at once without an exception.
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The exact length, 1 + 36 + 4 = 41 characters, is tested first, so substr(1, 36) is precisely
    // the text between the dot and the suffix.
    if (name.size() != 1 + 36 + kSuffix.size() || !name.starts_with('.') ||
        !name.ends_with(kSuffix) || !Uuid::fromString(name.substr(1, 36))) {
      continue;
    }
    // Kept apart from ec, which the loop condition tests: a file that cannot be removed must not
    // end the walk.
    std::error_code removal;
    std::filesystem::remove(it->path(), removal);
  }
}

}  // namespace

QLRulesPersister::QLRulesPersister(std::filesystem::path directory,
                                   const QLPRuleSetSerializer& serializer)
    : directory_(std::move(directory)), serializer_(serializer) {
  // A save cut short by the end of its process leaves its temporary file behind.
  DiskUtil::removeAbandonedTemporaries(directory_);
  removeUnnamedTemporaries(directory_);
}

std::optional<std::filesystem::path> QLRulesPersister::defaultDirectory() {
  const auto base = userBaseDirectory("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / "QLZantheSDK" / kDirectoryName;
}

std::filesystem::path QLRulesPersister::fileForCredentials(const QLCredentials& credentials) const {
  // Only the API key enters the name, so credentials that share a key share a file.
  return directory_ / (std::string(kFilePrefix) + HMAC::hash(credentials.apiKey, HMACAlgo::SHA256) +
                       kFileExtension);
}

bool QLRulesPersister::saveRules(const QLRuleSet& ruleSet, const QLCredentials& credentials) {
  // Encoding comes before the lock and before the disk is touched: rules that do not encode leave
  // the stored file as it was.
  const auto text = serializer_.encode(ruleSet);
  if (!text) {
    logLine(2, __LINE__, "Rules not saved: " + text.error().localizedDescription);
    return false;
  }
  std::lock_guard lock(mutex_);
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    logLine(2, __LINE__, "Rules not saved: " + ec.message());
    return false;
  }
  ::chmod(directory_.c_str(), 0700);
  const auto target = fileForCredentials(credentials);
  // Not const, because mkostemp writes the chosen name over the X characters; rename and unlink
  // then use that name.
  std::string temporary = DiskUtil::temporaryTemplateFor(target);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    logLine(2, __LINE__, std::string("Rules not saved: ") + std::strerror(errno));
    return false;
  }
  // Holds 0 or the first error. Each later step runs only while it is 0, so a partly written file
  // is never renamed over the good one. It also saves errno before close can change it.
  int failure = writeAll(fd, *text);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  ::close(fd);
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    logLine(2, __LINE__, std::string("Rules not saved: ") + std::strerror(failure));
    return false;
  }
  // The rename changes a directory entry, which the fsync of the file does not cover.
  syncDirectory(directory_);
  return true;
}

std::shared_ptr<QLRuleSet> QLRulesPersister::loadRulesForCredentials(
    const QLCredentials& credentials) {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    const int fd = ::open(fileForCredentials(credentials).c_str(), O_RDONLY | O_CLOEXEC);
    // Not logged: a key that was never saved ends here in the normal course.
    if (fd < 0) return nullptr;
    const int failure = readAll(fd, text);
    ::close(fd);
    if (failure != 0) {
      logLine(2, __LINE__, std::string("Stored rules not read: ") + std::strerror(failure));
      return nullptr;
    }
  }
  auto decoded = serializer_.decode(text);
  // Two cases count as no rules: a decoding error, and a successful decode that yields a null
  // pointer.
  if (!decoded || !*decoded) {
    logLine(2, __LINE__,
            "Stored rules not read: " +
                (decoded ? std::string("no rule set") : decoded.error().localizedDescription));
    return nullptr;
  }
  return *decoded;
}

bool QLRulesPersister::hasRulesForCredentials(const QLCredentials& credentials) {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  // With ec, a missing path or a failed query gives false instead of throwing. True says only that
  // the file exists, not that it decodes.
  return std::filesystem::is_regular_file(fileForCredentials(credentials), ec);
}

}  // namespace zanthe
