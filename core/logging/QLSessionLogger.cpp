/*
 * Both `logData` overloads end in `forward`, which checks the switch, then looks for a writer, and
 * drops the line if either is lacking. Switch and slot are process-wide and independent, so they
 * may be set in either order.
 */
#include "core/logging/QLSessionLogger.hpp"

#include <atomic>
#include <optional>
#include <utility>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {

namespace {

std::atomic<bool> sdkLoggingEnabled{false};

// No writer until the older layer installs one.
std::shared_ptr<QLSessionLogWriter> makeNoWriter() {
  return nullptr;
}

internal::SharedSlot<QLSessionLogWriter>& writerSlot() {
  return internal::SharedSlot<QLSessionLogWriter>::leaked<&makeNoWriter>();
}

void forward(const std::string& line, std::optional<std::int64_t> timestamp,
             const std::string& suffix, const std::string& installRef, bool saveToFile) {
  if (!sdkLoggingEnabled.load()) return;
  // The local `writer` keeps the object alive during the call, even if another thread replaces or
  // removes it through `setWriter` meanwhile.
  if (auto writer = writerSlot().get()) {
    writer->write(line, timestamp, suffix, installRef, saveToFile);
  }
}

}  // namespace

void QLSessionLogger::setSDKLoggingEnabled(bool enabled) {
  sdkLoggingEnabled.store(enabled);
}

bool QLSessionLogger::isSDKLoggingEnabled() {
  return sdkLoggingEnabled.load();
}

void QLSessionLogger::setWriter(std::shared_ptr<QLSessionLogWriter> writer) {
  writerSlot().set(std::move(writer));
}

bool QLSessionLogger::setWriterIfNone(std::shared_ptr<QLSessionLogWriter> writer) {
  return writerSlot().setIfEmpty(std::move(writer));
}

void QLSessionLogger::logData(const std::string& line, const std::string& suffix,
                              const std::string& installRef, bool saveToFile) {
  // The missing timestamp is passed on as nullopt, not filled in here, so the writer decides what
  // time such a line gets.
  forward(line, std::nullopt, suffix, installRef, saveToFile);
}

void QLSessionLogger::logData(const std::string& line, std::int64_t timestamp,
                              const std::string& suffix, const std::string& installRef,
                              bool saveToFile) {
  forward(line, timestamp, suffix, installRef, saveToFile);
}

}  // namespace zanthe
