// QLSessionLogger: the older layer's session log, through which diagnostic lines ("SDK_…" tags,
// comma-separated fields) are appended for one installation.
//
//   QLSessionLogger::logData("SDK_Battery_Level, 55.00", QLSessionLogger::kSDKLogSuffix,
//                            installRef.toString(), true);
//
// This is the facade every layer calls; the writer that formats lines and appends them to the
// session log file is installed by the older layer with `setWriter`. Until one is installed, or
// while SDK logging is switched off, lines are dropped. Safe from any thread (one mutex guards the
// writer slot and the switch; the writer is called outside it).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zanthe {

// Does the work behind the facade; implementations decide the line format and the file.
class QLSessionLogWriter {
 public:
  virtual ~QLSessionLogWriter() = default;
  // `timestamp` is the caller's time stamp in seconds, none for "now".
  virtual void write(const std::string& line, std::optional<std::int64_t> timestamp,
                     const std::string& suffix, const std::string& installRef, bool saveToFile) = 0;
};

class QLSessionLogger {
 public:
  // Suffix of the session log that the newer layer writes to.
  static constexpr const char* kSDKLogSuffix = "SDKLog";

  static void setSDKLoggingEnabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().enabled = enabled;
  }
  static bool isSDKLoggingEnabled() {
    std::lock_guard lock(state().mutex);
    return state().enabled;
  }

  static void setWriter(std::shared_ptr<QLSessionLogWriter> writer) {
    std::lock_guard lock(state().mutex);
    state().writer = std::move(writer);
  }

  static void logData(const std::string& line, const std::string& suffix,
                      const std::string& installRef, bool saveToFile) {
    forward(line, std::nullopt, suffix, installRef, saveToFile);
  }
  static void logData(const std::string& line, std::int64_t timestamp, const std::string& suffix,
                      const std::string& installRef, bool saveToFile) {
    forward(line, timestamp, suffix, installRef, saveToFile);
  }

 private:
  struct State {
    std::mutex mutex;
    // Off until the device configuration switches it on (its default is off as well).
    bool enabled = false;
    std::shared_ptr<QLSessionLogWriter> writer;
  };
  static State& state() {
    static State instance;
    return instance;
  }

  static void forward(const std::string& line, std::optional<std::int64_t> timestamp,
                      const std::string& suffix, const std::string& installRef, bool saveToFile) {
    std::shared_ptr<QLSessionLogWriter> writer;
    {
      std::lock_guard lock(state().mutex);
      if (!state().enabled) return;
      writer = state().writer;
    }
    if (writer) writer->write(line, timestamp, suffix, installRef, saveToFile);
  }
};

}  // namespace zanthe
