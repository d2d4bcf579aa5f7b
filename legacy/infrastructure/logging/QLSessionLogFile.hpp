// QLSessionLogFile: the writer behind the session log (`QLSessionLogger`). Each line is appended,
// after its date-time prefix and a blank, to the Documents file of its suffix and installation
// reference, "<suffix>-<installRef>.txt", through QLAppendLogToFile.
//
//   QLSessionLogFile::install();
//   QLSessionLogger::setSDKLoggingEnabled(true);
//
// A line asked not to be saved to a file is dropped. A suffix or reference that would lead out of
// the Documents directory (a ".." component, an absolute path) makes the name refused and the line
// is not written. Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "interfaces/QLSessionLogWriter.hpp"

namespace zanthe {

class QLSessionLogFile final : public QLSessionLogWriter {
 public:
  static constexpr const char* kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

  // Installs a new writer as the session log's writer and returns it.
  static std::shared_ptr<QLSessionLogFile> install();
  // Installs a new writer unless the session log has one; whether it did.
  static bool installIfNone();

  void write(const std::string& line, std::optional<std::int64_t> timestamp,
             const std::string& suffix, const std::string& installRef, bool saveToFile) override;

  static std::string dateTimePrefixForNow();
  // `timestamp` in seconds since 1970, written in local time.
  static std::string dateTimeStringWithTimestamp(std::int64_t timestamp);
  static std::string getFileNameWithSuffix(const std::string& suffix,
                                           const std::string& installRef);
};

}  // namespace zanthe
