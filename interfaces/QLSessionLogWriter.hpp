// QLSessionLogWriter: what the older layer's session log does behind the `QLSessionLogger`
// facade (core/logging): it formats each line and appends it to the session log file.
//
//   QLSessionLogger::setWriter(std::make_shared<MySessionLogFile>());
//
// Implementations decide the line format and the file, and may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zanthe {

class QLSessionLogWriter {
 public:
  virtual ~QLSessionLogWriter() = default;
  // `timestamp` is the caller's time stamp in seconds, none for "now".
  virtual void write(const std::string& line, std::optional<std::int64_t> timestamp,
                     const std::string& suffix, const std::string& installRef, bool saveToFile) = 0;
};

}  // namespace zanthe
