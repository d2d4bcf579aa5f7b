/*
 * Loads whole files into memory and decodes zone pages, reporting failure through the return value
 * plus a message in `error`. Some problems in a page surface just as log events, so while the page
 * is decoded a temporary listener gathers them for the caller.
 */
#include "examples/TextFile.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/logging/LogCentral.hpp"
#include "core/logging/LogListener.hpp"
#include "platform/Json.hpp"
#include "zones/Zone.hpp"

namespace zanthe {

// `text` is assigned on success alone, so a failed read leaves it as it was. An empty file
// succeeds with empty text.
bool readTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // A directory opens like a file and then reads as nothing: name it, not "invalid JSON".
  std::error_code kindError;
  if (std::filesystem::is_directory(path, kindError)) {
    error = path + " is a directory, not a file";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  text = buffer.str();
  return true;
}

namespace {

// The zone model's warnings while a page is read.
class ZoneWarnings final : public LogListener {
 public:
  void loggerDidAppend(const LogEvent& log) override {
    // The log is shared by the process, so events of other scopes are dropped here.
    if (log.scope != Zone::kLogScope || log.level < LogLevel::warn) return;
    std::lock_guard lock(mutex_);
    lines_.push_back(log.formattedMessage());
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;  // guards lines_
  std::vector<std::string> lines_;
};

}  // namespace

std::optional<Page> readPageFile(const std::string& path, std::string& text, std::string& error,
                                 std::vector<std::string>* warnings) {
  if (!readTextFile(path, text, error)) return std::nullopt;
  auto listener = std::make_shared<ZoneWarnings>();
  if (warnings) LogCentral::addListener(listener);
  auto page = json::decode<Page>(text);
  if (warnings) {
    // Flush before removing the listener: events still queued would otherwise miss it.
    LogCentral::sharedInstance().flush(5.0);
    LogCentral::removeListener(listener);
    const auto lines = listener->lines();
    // Appended before the result is checked, so a page that fails to decode still hands over its
    // warnings, and earlier entries stay.
    warnings->insert(warnings->end(), lines.begin(), lines.end());
  }
  if (!page) {
    error = path + " is not a valid zone page: " + page.error().description();
    return std::nullopt;
  }
  return std::move(*page);
}

}  // namespace zanthe
