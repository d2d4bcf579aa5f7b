/*
 * Collects log events behind a mutex and lets a test read them back, whole or by scope. LogCapture
 * flushes LogCentral before it reads, clears or unregisters; the scope and message filters get
 * that flush through events().
 */
#include "testing/CapturingLogListener.hpp"

#include "core/logging/LogCentral.hpp"

namespace zanthe {

void CapturingLogListener::loggerDidAppend(const LogEvent& log) {
  std::lock_guard lock(mutex_);
  events_.push_back(log);
}

std::vector<LogEvent> CapturingLogListener::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void CapturingLogListener::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

LogCapture::LogCapture() : listener_(std::make_shared<CapturingLogListener>()) {
  LogCentral::sharedInstance().flush();  // earlier tests' events are not ours
  LogCentral::addListener(listener_);
}

LogCapture::~LogCapture() {
  LogCentral::sharedInstance().flush();
  LogCentral::removeListener(listener_);
}

std::vector<LogEvent> LogCapture::events() const {
  LogCentral::sharedInstance().flush();
  return listener_->events();
}

std::vector<LogEvent> LogCapture::events(std::string_view scope) const {
  std::vector<LogEvent> result;
  // events() returns a new vector, so moving elements out of it leaves the listener's store
  // intact.
  for (auto& event : events()) {
    if (event.scope == scope) result.push_back(std::move(event));
  }
  return result;
}

std::vector<std::string> LogCapture::messages(std::string_view scope) const {
  std::vector<std::string> result;
  for (auto& event : events(scope)) result.push_back(std::move(event.message));
  return result;
}

void LogCapture::clear() {
  // Without this flush, events logged before the call could arrive after the clear and show up in
  // the next read.
  LogCentral::sharedInstance().flush();
  listener_->clear();
}

}  // namespace zanthe
