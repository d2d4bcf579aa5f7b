#include "legacy/rules/provider/QLRulesPersister.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/keychain/HMAC.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"
#include "platform/PosixFiles.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

namespace {

void logLine(std::int32_t severity, int line, const std::string& message) {
  internal::QLRulesLogLine(severity, "QLRulesPersister", line, message);
}

}  // namespace

QLRulesPersister::QLRulesPersister(std::filesystem::path directory,
                                   const QLPRuleSetSerializer& serializer)
    : directory_(std::move(directory)), serializer_(serializer) {}

std::optional<std::filesystem::path> QLRulesPersister::defaultDirectory() {
  const auto base = userBaseDirectory("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / "QLZantheSDK" / kDirectoryName;
}

std::filesystem::path QLRulesPersister::fileForCredentials(const QLCredentials& credentials) const {
  return directory_ / (std::string(kFilePrefix) + HMAC::hash(credentials.apiKey, HMACAlgo::SHA256) +
                       kFileExtension);
}

bool QLRulesPersister::saveRules(const QLRuleSet& ruleSet, const QLCredentials& credentials) {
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
  std::string temporaryName = Uuid::random().toString();
  temporaryName.insert(0, 1, '.');
  temporaryName.append(".tmp");
  const auto temporary = directory_ / temporaryName;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    logLine(2, __LINE__, std::string("Rules not saved: ") + std::strerror(errno));
    return false;
  }
  int failure = writeAll(fd, *text);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  ::close(fd);
  if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    logLine(2, __LINE__, std::string("Rules not saved: ") + std::strerror(failure));
    return false;
  }
  syncDirectory(directory_);
  return true;
}

std::shared_ptr<QLRuleSet> QLRulesPersister::loadRulesForCredentials(
    const QLCredentials& credentials) {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    const int fd = ::open(fileForCredentials(credentials).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int failure = readAll(fd, text);
    ::close(fd);
    if (failure != 0) {
      logLine(2, __LINE__, std::string("Stored rules not read: ") + std::strerror(failure));
      return nullptr;
    }
  }
  auto decoded = serializer_.decode(text);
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
  return std::filesystem::is_regular_file(fileForCredentials(credentials), ec);
}

}  // namespace zanthe
