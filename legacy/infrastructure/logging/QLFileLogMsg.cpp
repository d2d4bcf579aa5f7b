#include "legacy/infrastructure/logging/QLFileLogMsg.hpp"

#include <fmt/format.h>
#include <cstdio>
#include <system_error>
#include <utility>

#include "core/logging/LogFactory.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLDateText.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

std::string QLFileLogMsg::fileNameFor(Date date) {
  return fmt::format(kFileNameFormat, QLFormatDate(date, kDateStampPattern));
}

QLFileLogMsg::QLFileLogMsg(std::filesystem::path file)
    : file_(std::move(file)), telemetryLogger_(LogFactory::create(kLoggerScope)) {}

std::shared_ptr<QLFileLogMsg> QLFileLogMsg::makeForNow() {
  std::error_code ec;
  auto temporary = std::filesystem::temp_directory_path(ec);
  if (ec) temporary = "/tmp";
  return std::make_shared<QLFileLogMsg>(temporary / fileNameFor(Clock::system().now()));
}

std::shared_ptr<QLFileLogMsg> QLFileLogMsg::installShared() {
  auto service = makeForNow();
  QLLogMsg::setSharedLogMsg(service);
  return service;
}

void QLFileLogMsg::buildSharedOnFirstUse() {
  QLLogMsg::setSharedLogMsgMaker([]() -> std::shared_ptr<QLLogMsg> { return makeForNow(); });
}

std::string QLFileLogMsg::stripMessage(std::string_view message) {
  std::string out(message);
  for (auto& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

void QLFileLogMsg::output(std::int32_t severity, std::string_view function, std::int64_t lineNumber,
                          std::string_view preformattedMessage) {
  if (severity < severity_.load()) return;
  const auto line = fmt::format("{},{},{},{}\n", severity, stripMessage(function), lineNumber,
                                stripMessage(preformattedMessage));
  QLAppendTextToPath(file_, line);
  if (useNSLog_.load()) std::fputs(line.c_str(), stderr);
}

}  // namespace zanthe
