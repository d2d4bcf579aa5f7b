// QLFileLogMsg: the older layer's log-message service that writes its lines to a file in the
// temporary directory named after the moment it was made,
// "NewQLZantheApp-(dd-MM-yyyy@HH.mm.ss).csv".
//
//   QLFileLogMsg::installShared();  // QLLogMsg::sharedLogMsg() now writes to the file
//   QLLogMsg::sharedLogMsg()->output(1, "start", __LINE__, "engine started");
//
// Each line is "severity,function,lineNumber,message\n" with line breaks of the message turned
// into blanks (`stripMessage`), so one message is one line. Lines below `severity()` are dropped.
// The file is created 0600 and appended with O_APPEND, one write per line, so threads may log at
// once. Thread-safe: the threshold and the console switch are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/logging/Logger.hpp"
#include "core/logging/QLLogMsg.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLFileLogMsg final : public QLLogMsg {
 public:
  static constexpr const char* kFileNameFormat = "NewQLZantheApp-{}.csv";
  static constexpr const char* kDateStampPattern = "(dd-MM-yyyy@HH.mm.ss)";
  static constexpr const char* kLoggerScope = "QLLogMsg";

  // The file name for a service made at `date` (local time).
  static std::string fileNameFor(Date date);

  // Makes a service that writes to `file`.
  explicit QLFileLogMsg(std::filesystem::path file);

  // Makes a service in the temporary directory named for now.
  static std::shared_ptr<QLFileLogMsg> makeForNow();
  // Makes a service in the temporary directory named for now and installs it as the shared
  // log-message service, replacing an earlier one. Returns it.
  static std::shared_ptr<QLFileLogMsg> installShared();
  // From now on the first `QLLogMsg::sharedLogMsg()` that finds no service installed builds one
  // (`makeForNow`) and keeps it: the file is named for the moment of the first line.
  static void buildSharedOnFirstUse();

  const std::filesystem::path& file() const { return file_; }

  void output(std::int32_t severity, std::string_view function, std::int64_t lineNumber,
              std::string_view preformattedMessage) override;

  std::int32_t severity() const { return severity_.load(); }
  void setSeverity(std::int32_t threshold) { severity_.store(threshold); }
  // Also echo each line to standard error.
  bool useNSLog() const { return useNSLog_.load(); }
  void setUseNSLog(bool on) { useNSLog_.store(on); }

  static std::string stripMessage(std::string_view message);

  const std::shared_ptr<Logger>& telemetryLogger() const { return telemetryLogger_; }

 private:
  const std::filesystem::path file_;
  const std::shared_ptr<Logger> telemetryLogger_;
  std::atomic<std::int32_t> severity_{0};
  std::atomic<bool> useNSLog_{false};
};

}  // namespace zanthe
