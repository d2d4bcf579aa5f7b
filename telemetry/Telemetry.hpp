// Telemetry: the process-wide service that takes telemetry events from every layer, batches them
// by priority and uploads each batch as one envelope.
//
//   Telemetry::start();                                      // enabled; queued batches flushed
//   Telemetry::event("sdkInit", std::nullopt, Event::Priority::normal);
//   Telemetry::shared()->setUploader(other);   // the default posts through the product API
//
// Events are dropped silently while the service is disabled (it starts disabled) and when their
// type is in the configuration's blacklist (exact text match). A normal-priority event first sets
// the normal batcher's batch size, time-out and queue size and the watched telemetry URL from the
// running configuration, then queues; a high-priority event is sent at once, as an envelope of
// one, and touches no setting. `stop()` only disables: queued events are still flushed.
//
// Each flush builds a fresh EventContext and posts an envelope of the batch, in batch order. An
// event that cannot be written (a payload number that is not finite) is dropped with a log line
// and the rest of the batch goes out. A batch is removed from its queue when the reply is a 2xx
// with "status"; a 4xx other than 408 and 429, or a 2xx without "status" for the third flush in a
// row of the same batch, drops it with a log line; any other outcome (no answer, 5xx, 408, 429, no
// uploader) keeps it at the head of its queue for the next flush.
//
// A reachability monitor for the host of the telemetry URL flushes both batchers whenever the
// network comes back (and once after it starts, when the network is up). It is replaced when the
// configured URL changes to one with a host.
//
// Threads: every member may be called from any thread. `mutex_` guards the enabled flag, the URL,
// the monitor, the uploader and the refusal counts; each collator guards its own queue. Upload
// answers are taken on the environment's answer queue. No collator or uploader call is made under
// `mutex_`.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/Configuration.hpp"
#include "core/event_bus/Event.hpp"
#include "core/logging/Logger.hpp"
#include "core/scheduling/Collator.hpp"
#include "core/scheduling/CollatorEnvironment.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/NetworkReachability.hpp"
#include "telemetry/CodableDictionary.hpp"
#include "telemetry/EventContext.hpp"
#include "telemetry/TelemetryUploader.hpp"

namespace zanthe {

// What the service works with. `system()` gives the real ones: the product API uploader posting
// to the configuration's telemetry endpoint, the Linux monitor of the telemetry host.
struct TelemetryEnvironment {
  std::shared_ptr<TelemetryUploader> uploader;
  CollatorEnvironment collators;
  NetworkReachabilityFactory reachability;
  std::function<EventContext()> context;
  std::function<Configuration()> configuration;
  // Where upload answers are taken. REQUIRES: not the main queue when the host may not pump it
  // (the crash path waits for answers there).
  std::shared_ptr<Executor> answerQueue;
  // Timestamps of the events the service builds. REQUIRES: outlives the service.
  const Clock* clock = nullptr;

  static TelemetryEnvironment system();
};

class Telemetry : public std::enable_shared_from_this<Telemetry> {
 public:
  static constexpr const char* kLogScope = "Telemetry";
  static constexpr const char* kHighPriorityName = "high";
  static constexpr const char* kNormalPriorityName = "normal";
  static constexpr const char* kNetworkAvailableLine = "Network now available, flushing";
  static constexpr const char* kNetworkUnavailableLine = "Network unavailable";
  static constexpr const char* kMonitorStartFailedLine = "Unable to start network monitor";
  // A batch answered 2xx without "status" this many flushes in a row is dropped.
  static constexpr int kMaxRepliesWithoutStatus = 3;
  // How often the Linux monitor of the telemetry host looks at the routing tables.
  static constexpr double kReachabilityPollSeconds = 5.0;

  // The process-wide service, made on first use (also under concurrent first uses) with the
  // system environment and installed as EventBus::shared(). Never destroyed.
  static std::shared_ptr<Telemetry> shared();

  // A service of its own, not installed anywhere: disabled, both queues empty, the monitor
  // started. REQUIRES: environment.collators is complete, and configuration, context, answerQueue
  // and clock are set.
  static std::shared_ptr<Telemetry> create(TelemetryEnvironment environment);
  // Makes `telemetry` the event bus: log events and crash flushes reach it.
  static void installAsEventBus(const std::shared_ptr<Telemetry>& telemetry);

  // Entry points on the shared service.
  static void event(Event event);
  static void event(std::string type, std::optional<AnyPayloadMap> payload,
                    Event::Priority priority);
  static void start();
  static void stop();

  Telemetry(const Telemetry&) = delete;
  Telemetry& operator=(const Telemetry&) = delete;
  ~Telemetry();

  bool isEnabled() const;
  void setEnabled(bool enabled);

  // nullptr: every flush answers "not delivered" and batches wait.
  void setUploader(std::shared_ptr<TelemetryUploader> uploader);

  // Gates, filters and queues one event.
  void enqueueEvent(Event event);
  // The high-priority queue, then the normal one; returns once the first batch of each is with
  // the uploader (or there is nothing to send).
  void flushAll();
  // Runs `flushAll` on a thread of its own and waits until the batches it sent are answered,
  // again while batches go through and events are left, or until `seconds` have passed, whichever
  // comes first. For the crash path: it never waits longer than `seconds`, whatever the uploader
  // or the collators do.
  void flushAllWaiting(double seconds);
  // Drops every queued event unsent.
  void clearAllData();

  // The host the reachability monitor watches.
  std::string telemetryUrl() const;

  const std::shared_ptr<Collator<Event>>& highPriorityCollator() const { return high_; }
  const std::shared_ptr<Collator<Event>>& normalPriorityCollator() const { return normal_; }

 private:
  class Bridge;

  explicit Telemetry(TelemetryEnvironment environment);
  void attach();

  void collatorShouldFlush(const std::string& collator, const std::vector<Event>& objects,
                           std::function<void(bool)> completion);
  // Whether the answer removes the batch from its queue.
  bool shouldRemoveBatch(const std::string& collator, const std::vector<Event>& sent,
                         const Promise<TelemetryReply>::Result& result);
  void answer(const std::function<void(bool)>& completion, bool delivered);

  // REQUIRES: mutex_ is not held.
  void setTelemetryUrl(const std::string& url);
  // Installs the callbacks and starts the monitor. REQUIRES: mutex_ is not held (a monitor may
  // call back at once).
  // A monitor of `host` from the environment; nullptr when none can be made.
  std::shared_ptr<NetworkReachability> monitorFor(std::string_view host) const;
  void refreshMonitorTelemetryNetwork(NetworkReachability& monitor);

  const TelemetryEnvironment environment_;
  const std::shared_ptr<Logger> logger_;
  const std::shared_ptr<Collator<Event>> high_;
  const std::shared_ptr<Collator<Event>> normal_;

  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable answered_;
  bool enabled_ = false;
  std::string telemetryUrl_;
  std::shared_ptr<NetworkReachability> reachability_;
  std::shared_ptr<TelemetryUploader> uploader_;
  // Per collator: the first event of the batch answered 2xx without "status", and how many
  // flushes in a row it was.
  std::map<std::string, std::pair<std::string, int>> repliesWithoutStatus_;
  int inFlight_ = 0;
  std::uint64_t delivered_ = 0;
};

}  // namespace zanthe
