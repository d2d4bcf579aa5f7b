// CapturingLogMsg: an older-layer log service that keeps every line for a test to inspect.
//
//   auto log = std::make_shared<CapturingLogMsg>();
//   QLLogMsg::setSharedLogMsg(log);
//   ... EXPECT_EQ(log->take().at(0).message, "...");
//
// Lines may arrive from any thread; a mutex guards them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/logging/QLLogMsg.hpp"

namespace zanthe {

class CapturingLogMsg final : public QLLogMsg {
 public:
  struct LogLine {
    std::int32_t severity;
    std::string function;
    std::string message;
  };

  void output(std::int32_t severity, std::string_view function, std::int64_t,
              std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({severity, std::string(function), std::string(message)});
  }
  // The lines so far, oldest first; the store is emptied.
  std::vector<LogLine> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace zanthe
