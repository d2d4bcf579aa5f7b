// CapturingLogListener: a LogListener for tests that keeps every event it receives. While a
// LogCapture lives, its listener is registered with LogCentral.
//
//   LogCapture capture;
//   subject.run();
//   EXPECT_THAT(capture.messages("Storage"), Contains("write failed"));
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/LogListener.hpp"

namespace zanthe {

class CapturingLogListener final : public LogListener {
 public:
  void loggerDidAppend(const LogEvent& log) override;

  std::vector<LogEvent> events() const;
  void clear();

 private:
  mutable std::mutex mutex_;  // guards events_
  std::vector<LogEvent> events_;
};

// Registers a CapturingLogListener for its lifetime. Every read waits until the events logged
// before it have been delivered, so a test reads what it just logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEvent> events() const;
  // Events of one scope only.
  std::vector<LogEvent> events(std::string_view scope) const;
  std::vector<std::string> messages(std::string_view scope) const;
  void clear();

 private:
  std::shared_ptr<CapturingLogListener> listener_;
};

}  // namespace zanthe
