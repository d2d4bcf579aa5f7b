#include "legacy/infrastructure/logging/QLSessionLogFile.hpp"

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLDateText.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

std::shared_ptr<QLSessionLogFile> QLSessionLogFile::install() {
  auto writer = std::make_shared<QLSessionLogFile>();
  QLSessionLogger::setWriter(writer);
  return writer;
}

bool QLSessionLogFile::installIfNone() {
  return QLSessionLogger::setWriterIfNone(std::make_shared<QLSessionLogFile>());
}

void QLSessionLogFile::write(const std::string& line, std::optional<std::int64_t> timestamp,
                             const std::string& suffix, const std::string& installRef,
                             bool saveToFile) {
  if (!saveToFile) return;
  const auto prefix = timestamp ? dateTimeStringWithTimestamp(*timestamp) : dateTimePrefixForNow();
  QLAppendLogToFile(getFileNameWithSuffix(suffix, installRef), prefix + " " + line + "\n");
}

std::string QLSessionLogFile::dateTimePrefixForNow() {
  return QLFormatDate(Clock::system().now(), kDateTimePattern);
}

std::string QLSessionLogFile::dateTimeStringWithTimestamp(std::int64_t timestamp) {
  return QLFormatDate(Date::fromUnixTime(static_cast<double>(timestamp)), kDateTimePattern);
}

std::string QLSessionLogFile::getFileNameWithSuffix(const std::string& suffix,
                                                    const std::string& installRef) {
  return suffix + "-" + installRef + ".txt";
}

}  // namespace zanthe
