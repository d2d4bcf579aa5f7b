// SessionLogLines: a QLSessionLogWriter for tests that keeps each line with its suffix, the
// installation text and whether it was to be saved, as "LINE | SUFFIX REF saved".
//
//   auto log = std::make_shared<SessionLogLines>();  QLSessionLogger::setWriter(log);
//   EXPECT_THAT(log->take(), ElementsAre("SDK_Battery_Level, 50.00 | SDKLog ref saved"));
//
// Lines may come from any thread: `mutex_` guards them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/QLSessionLogWriter.hpp"

namespace zanthe {

class SessionLogLines final : public QLSessionLogWriter {
 public:
  void write(const std::string& line, std::optional<std::int64_t>, const std::string& suffix,
             const std::string& installRef, bool saveToFile) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(line + " | " + suffix + " " + installRef + (saveToFile ? " saved" : ""));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace zanthe
