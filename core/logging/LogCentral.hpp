// LogCentral: the one dispatcher of log events. Loggers append; a serial queue hands each event to
// every listener, in the order of the appends, one at a time, off the logging thread.
//
//   LogCentral::addListener(std::make_shared<MyListener>());
//   LogCentral::sharedInstance().flush();  // tests: wait until earlier events are delivered
//
// Starts with two listeners: an EventBusLogListener at level info, then a ConsoleLogListener.
// The listener list is guarded by a mutex, so listeners may be added or removed at any time; an
// event is delivered to the listeners registered when its delivery starts.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/logging/LogEvent.hpp"
#include "core/logging/LogListener.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

class LogCentral {
 public:
  // Label of the delivery queue.
  static constexpr const char* kQueueLabel = "com.qlzanthe.QLZantheSDK.LogCentral";

  // Created on first use, never destroyed (static destructors may still log).
  static LogCentral& sharedInstance();

  // Appends to the shared instance's listeners.
  static void addListener(std::shared_ptr<LogListener> listener);
  // Takes a listener off the shared instance's list; harmless when it is not there.
  static void removeListener(const std::shared_ptr<LogListener>& listener);

  // Queues the event for delivery and returns at once.
  void append(LogEvent event);

  // Waits until every event appended before the call has been delivered, at most `timeoutSeconds`
  // when given. False on time-out, or when called on the delivery queue itself (it cannot wait for
  // itself there).
  bool flush(std::optional<double> timeoutSeconds = std::nullopt);

  // The delivery queue; true while the calling thread runs a delivery.
  bool isDelivering() const { return queue_->isCurrent(); }

  LogCentral(const LogCentral&) = delete;
  LogCentral& operator=(const LogCentral&) = delete;

 private:
  LogCentral();
  std::vector<std::shared_ptr<LogListener>> listenersSnapshot();

  std::mutex mutex_;  // guards listeners_
  std::vector<std::shared_ptr<LogListener>> listeners_;
  std::shared_ptr<Executor> queue_;
};

}  // namespace zanthe
