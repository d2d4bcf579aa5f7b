// QLSessionLogger: the older layer's session log, through which diagnostic lines ("SDK_…" tags,
// comma-separated fields) are appended for one installation.
//
//   QLSessionLogger::logData("SDK_Battery_Level, 55.00", QLSessionLogger::kSDKLogSuffix,
//                            installRef.toString(), true);
//
// This is the facade every layer calls; the writer that formats lines and appends them to the
// session log file (a `QLSessionLogWriter`) is installed by the older layer with `setWriter`.
// Until one is installed, or while SDK logging is switched off, lines are dropped. Safe from any
// thread: the writer is kept in a process-wide `internal::SharedSlot` (its mutex owns it) and
// called outside that mutex; the switch is an atomic flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/QLSessionLogWriter.hpp"

namespace zanthe {

class QLSessionLogger {
 public:
  // Suffix of the session log that the newer layer writes to.
  static constexpr const char* kSDKLogSuffix = "SDKLog";

  // Off until the device configuration switches it on (its default is off as well).
  static void setSDKLoggingEnabled(bool enabled);
  static bool isSDKLoggingEnabled();

  // nullptr removes the writer.
  static void setWriter(std::shared_ptr<QLSessionLogWriter> writer);
  // Installs `writer` only when none is installed (a host's or a test's own stays); whether it
  // did.
  static bool setWriterIfNone(std::shared_ptr<QLSessionLogWriter> writer);

  static void logData(const std::string& line, const std::string& suffix,
                      const std::string& installRef, bool saveToFile);
  static void logData(const std::string& line, std::int64_t timestamp, const std::string& suffix,
                      const std::string& installRef, bool saveToFile);
};

}  // namespace zanthe
