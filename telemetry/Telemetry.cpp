/*
 * Queues events by priority in two collators and uploads their batches. enqueueEvent filters and
 * pushes; a collator hands a batch through its Bridge to collatorShouldFlush, which uploads it.
 * The reply goes through shouldRemoveBatch to answer, whose flag tells the collator whether the
 * batch is done with. inFlight_ and delivered_ follow those answers, so that flushAllWaiting can
 * sleep on answered_ until uploads settle. attach has to run before use: it gives the collators
 * their delegates and starts the network monitor.
 */
#include "telemetry/Telemetry.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/event_bus/EventBus.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/GlobalQueue.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Timer.hpp"
#include "platform/Url.hpp"
#include "telemetry/EventCoding.hpp"
#include "telemetry/ProductApiTelemetryUploader.hpp"

namespace zanthe {

// Forwards one collator's batches to the service without keeping it alive: the collators are
// owned by the service, and they hold their delegate strongly.
class Telemetry::Bridge final : public CollatorDelegate<Event> {
 public:
  Bridge(std::weak_ptr<Telemetry> telemetry, std::string collator)
      : telemetry_(std::move(telemetry)), collator_(std::move(collator)) {}

  void collatorShouldFlush(const std::vector<Event>& objects, Completion completion) override {
    if (auto telemetry = telemetry_.lock()) {
      telemetry->collatorShouldFlush(collator_, objects, std::move(completion));
    } else {
      // With the service gone the completion is still called, so the collator is not left waiting
      // for an answer.
      completion(false);
    }
  }
  void collatorDidFlushObjects(bool) override {}

 private:
  const std::weak_ptr<Telemetry> telemetry_;
  const std::string collator_;
};

namespace {

class TelemetryEventBus final : public EventBus {
 public:
  // Holds the service strongly, so an installed service lives as long as its bus. This makes no
  // cycle, because the service keeps no reference to the bus.
  explicit TelemetryEventBus(std::shared_ptr<Telemetry> telemetry)
      : telemetry_(std::move(telemetry)) {}
  void event(Event event) override { telemetry_->enqueueEvent(std::move(event)); }
  void flushAll() override { telemetry_->flushAll(); }
  void flushAllWaiting(double seconds) override { telemetry_->flushAllWaiting(seconds); }

 private:
  const std::shared_ptr<Telemetry> telemetry_;
};

// The host of `url`; "" for text that does not parse or has no host.
std::string hostOf(const std::string& url) {
  const auto parsed = Url::parse(url);
  return parsed ? parsed->host() : std::string();
}

}  // namespace

TelemetryEnvironment TelemetryEnvironment::system() {
  TelemetryEnvironment environment;
  environment.uploader = std::make_shared<ProductApiTelemetryUploader>();
  environment.collators = CollatorEnvironment::system();
  environment.reachability = [](std::string_view host) {
    return NetworkReachability::create(host, Telemetry::kReachabilityPollSeconds,
                                       TimerService::system(), MainQueue::shared());
  };
  environment.context = [] { return EventContext(); };
  environment.configuration = [] { return ZantheSDKContext::shared()->configuration(); };
  // Unlike the monitor's main queue, this one still runs while flushAllWaiting blocks the main
  // thread, so answers can arrive and end the wait.
  environment.answerQueue = globalQueue(QualityOfService::userInitiated);
  environment.clock = &Clock::system();
  return environment;
}

// The bus is installed inside the static initializer, so other threads making the first call wait
// until both steps are done. Code run by that initializer must not call shared() again, as
// re-entering it is undefined.
std::shared_ptr<Telemetry> Telemetry::shared() {
  // Never destroyed: loggers and crash handlers may still reach it while statics are torn down.
  static const auto* instance = [] {
    auto telemetry = create(TelemetryEnvironment::system());
    installAsEventBus(telemetry);
    return new std::shared_ptr<Telemetry>(std::move(telemetry));
  }();
  return *instance;
}

// Two steps, because weak_from_this() is empty until a shared_ptr owns the object: attach could
// not build working bridges from inside the constructor.
std::shared_ptr<Telemetry> Telemetry::create(TelemetryEnvironment environment) {
  auto telemetry = std::shared_ptr<Telemetry>(new Telemetry(std::move(environment)));
  telemetry->attach();
  return telemetry;
}

void Telemetry::installAsEventBus(const std::shared_ptr<Telemetry>& telemetry) {
  EventBus::setShared(std::make_shared<TelemetryEventBus>(telemetry));
}

void Telemetry::event(Event event) {
  shared()->enqueueEvent(std::move(event));
}

void Telemetry::event(std::string type, std::optional<AnyPayloadMap> payload,
                      Event::Priority priority) {
  const auto telemetry = shared();
  std::optional<CustomPayload> custom;
  if (payload) custom = CustomPayload{CodableDictionary::writable(*payload)};
  telemetry->enqueueEvent(
      Event(std::move(type), std::move(custom), priority, telemetry->environment_.clock->now()));
}

void Telemetry::start() {
  const auto telemetry = shared();
  telemetry->setEnabled(true);
  telemetry->flushAll();
}

void Telemetry::stop() {
  shared()->setEnabled(false);
}

// environment_ is declared first, so the later initializers can read it. uploader_ starts as the
// environment's uploader and is what setUploader replaces; environment_ itself stays as given.
Telemetry::Telemetry(TelemetryEnvironment environment)
    : environment_(std::move(environment)),
      logger_(LogFactory::create(kLogScope)),
      high_(Collator<Event>::create(kHighPriorityName, environment_.collators)),
      normal_(Collator<Event>::create(kNormalPriorityName, environment_.collators)),
      telemetryUrl_(ZantheSDKConstants::defaultTelemetryEndpoint()),
      uploader_(environment_.uploader) {
  // With a batch size of 1 and no delay, a high-priority event does not wait for others to fill
  // its batch.
  high_->setBatchSize(1);
  high_->setTimeout(0);
}

Telemetry::~Telemetry() {
  // Declared outside the block so that the monitor is destroyed after mutex_ is released, not
  // while it is held.
  std::shared_ptr<NetworkReachability> monitor;
  {
    std::lock_guard lock(mutex_);
    monitor = std::move(reachability_);
  }
}

// The delegates go in before the monitor starts, since the monitor may report the network at once
// and that flushes both collators.
void Telemetry::attach() {
  normal_->setDelegate(std::make_shared<Bridge>(weak_from_this(), kNormalPriorityName));
  high_->setDelegate(std::make_shared<Bridge>(weak_from_this(), kHighPriorityName));
  std::shared_ptr<NetworkReachability> monitor =
      monitorFor(ZantheSDKConstants::defaultTelemetryEndpointHostName());
  {
    std::lock_guard lock(mutex_);
    reachability_ = monitor;
  }
  if (monitor) refreshMonitorTelemetryNetwork(*monitor);
}

bool Telemetry::isEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void Telemetry::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

void Telemetry::setUploader(std::shared_ptr<TelemetryUploader> uploader) {
  std::lock_guard lock(mutex_);
  uploader_ = std::move(uploader);
}

std::string Telemetry::telemetryUrl() const {
  std::lock_guard lock(mutex_);
  return telemetryUrl_;
}

void Telemetry::enqueueEvent(Event event) {
  if (!isEnabled()) return;
  // One snapshot per event: the blacklist and the settings it applies come from one
  // configuration, even while another thread replaces it.
  const Configuration configuration = environment_.configuration();
  // Dropped events leave before the settings below are applied, so a blacklisted event neither
  // changes the batcher nor moves the monitor.
  const auto& blacklist = configuration.telemetryEventTypeBlacklist;
  if (std::find(blacklist.begin(), blacklist.end(), event.eventType()) != blacklist.end()) return;

  if (event.eventPriority() == Event::Priority::high) {
    high_->push(std::move(event));
    return;
  }
  normal_->setBatchSize(configuration.telemetryBatchSize);
  normal_->setTimeout(configuration.telemetryTimeout);
  normal_->setQueueSize(configuration.telemetryQueueSize);
  // The one place that follows a changed endpoint: the monitor moves to the new host when the next
  // normal-priority event is queued, not when the configuration changes.
  setTelemetryUrl(configuration.telemetryEndpoint.toString());
  normal_->push(std::move(event));
}

// Does not look at the enabled flag, which gates only enqueueEvent; events queued before a stop
// still go out.
void Telemetry::flushAll() {
  high_->flushAll();
  normal_->flushAll();
}

void Telemetry::flushAllWaiting(double seconds) {
  // One deadline covers every round: with 2 seconds given and 1.5 spent on the first round, the
  // second has 0.5 left. A negative value counts as 0.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::max(0.0, seconds)));
  // Set by the flushing thread; separate from the service, which that thread holds only while it
  // flushes.
  struct Started {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;  // guarded by mutex
  };
  for (;;) {
    std::uint64_t deliveredBefore = 0;
    {
      // Read before the flush starts, so that a batch answered at once still counts as progress in
      // this round.
      std::lock_guard lock(mutex_);
      deliveredBefore = delivered_;
    }
    // The flush runs on a thread of its own, so an uploader or a collator that blocks cannot hold
    // the caller past the deadline; such a thread outlives this call.
    auto started = std::make_shared<Started>();
    std::thread([weak = weak_from_this(), started] {
      if (auto self = weak.lock()) self->flushAll();
      std::lock_guard lock(started->mutex);
      started->done = true;
      started->signal.notify_all();
    }).detach();
    {
      // inFlight_ rises only as the collators hand batches over. Waiting for flushAll to return
      // first keeps the wait below from seeing 0 before anything was sent.
      std::unique_lock lock(started->mutex);
      if (!started->signal.wait_until(lock, deadline, [&] { return started->done; })) return;
    }
    std::unique_lock lock(mutex_);
    if (!answered_.wait_until(lock, deadline, [&] { return inFlight_ == 0; })) return;
    // Another round only while batches go through and some are left.
    const bool progress = delivered_ != deliveredBefore;
    lock.unlock();
    // Without progress the batches left were kept for a later flush, and another round would send
    // the same ones again until the deadline.
    if (!progress || (high_->count() == 0 && normal_->count() == 0)) return;
  }
}

void Telemetry::clearAllData() {
  high_->clear();
  normal_->clear();
}

// While the service lives, each way out calls answer once, matching the increment of inFlight_. A
// new path that skips it would make flushAllWaiting run to its deadline and leave the collator
// without its completion.
void Telemetry::collatorShouldFlush(const std::string& collator, const std::vector<Event>& objects,
                                    std::function<void(bool)> completion) {
  std::shared_ptr<TelemetryUploader> uploader;
  {
    std::lock_guard lock(mutex_);
    ++inFlight_;
    uploader = uploader_;
  }
  // Each event is checked on its own, so one that cannot be written does not hold back the
  // rest of the batch, nor every batch behind it.
  std::vector<Event> sendable;
  sendable.reserve(objects.size());
  for (const Event& event : objects) {
    // The encoded text is discarded; this only tests the event. The completion speaks for the
    // whole batch: if 1 of 3 events cannot be written, 2 are sent and a success removes all 3.
    if (auto written = encodeEvent(event); !written) {
      logger_->info("Dropping telemetry event \"" + event.eventType() + "\" " + event.eventId() +
                    ": " + written.error().localizedDescription);
    } else {
      sendable.push_back(event);
    }
  }
  if (sendable.empty()) {
    answer(completion, true);  // every event of the batch was dropped
    return;
  }
  // Checked after the filter, so a batch with nothing writable is dropped even when there is no
  // uploader.
  if (!uploader) {
    answer(completion, false);
    return;
  }
  Promise<TelemetryReply> reply = [&] {
    // An exception from building the context or from the uploader becomes a rejected reply, so it
    // takes the same path as a failed upload: the batch is kept and inFlight_ comes down again.
    try {
      return uploader->sendTelemetryEnvelope(EventEnvelope(environment_.context(), sendable));
    } catch (...) {
      return Promise<TelemetryReply>::rejected(std::current_exception());
    }
  }();
  reply.whenSettled(
      [weak = weak_from_this(), collator, sendable = std::move(sendable),
       completion = std::move(completion)](const Promise<TelemetryReply>::Result& result) {
        // The callback holds the service weakly, so a slow upload does not prolong its life. If it
        // is gone there are no counters left to update, only the completion to call.
        auto self = weak.lock();
        if (!self) {
          completion(false);
          return;
        }
        self->answer(completion, self->shouldRemoveBatch(collator, sendable, result));
      },
      environment_.answerQueue);
}

// Example: 503 keeps the batch, 404 drops it with a log line, and 200 without "status" goes on to
// the count at the end.
bool Telemetry::shouldRemoveBatch(const std::string& collator, const std::vector<Event>& sent,
                                  const Promise<TelemetryReply>::Result& result) {
  std::unique_lock lock(mutex_);
  // References into the map entry, one per collator name. They are read and written only while
  // mutex_ is held, so both are reset before each later unlock.
  auto& [firstEvent, repeats] = repliesWithoutStatus_[collator];
  // Any other outcome breaks the row: two 200s without "status", then a 503, then another such 200
  // leave the count at 1, not 3.
  if (!result || !result->is2xx() || result->status) {
    firstEvent.clear();
    repeats = 0;
  }
  if (!result) return false;
  if (result->isSuccess()) return true;
  if (result->isRefusedForGood()) {
    // Logging waits until the lock is released: log events can come back through the event bus to
    // enqueueEvent, which takes mutex_, and a std::mutex cannot be locked twice by one thread.
    lock.unlock();
    logger_->info("Dropping a telemetry batch of " + std::to_string(sent.size()) +
                  " events refused with status " + std::to_string(result->statusCode));
    return true;
  }
  if (!result->is2xx()) return false;
  // A 2xx without "status": counted per batch, by its first event.
  if (firstEvent != sent.front().eventId()) {
    firstEvent = sent.front().eventId();
    repeats = 0;
  }
  // With a limit of 3, the first and second such replies give 1 and 2 and keep the batch; the
  // third gives 3 and drops it.
  if (++repeats < kMaxRepliesWithoutStatus) return false;
  firstEvent.clear();
  repeats = 0;
  lock.unlock();
  logger_->info("Dropping a telemetry batch of " + std::to_string(sent.size()) +
                " events answered without \"status\" " + std::to_string(kMaxRepliesWithoutStatus) +
                " times in a row");
  return true;
}

// The completion runs first and without mutex_. By the time inFlight_ reaches 0 the collator has
// been told the outcome, so the queue counts flushAllWaiting then reads reflect it. delivered_
// counts batches, and includes those dropped for good, since they too clear the queue's head.
void Telemetry::answer(const std::function<void(bool)>& completion, bool delivered) {
  completion(delivered);
  std::lock_guard lock(mutex_);
  --inFlight_;
  if (delivered) ++delivered_;
  answered_.notify_all();
}

void Telemetry::setTelemetryUrl(const std::string& url) {
  std::shared_ptr<NetworkReachability> previous;
  std::shared_ptr<NetworkReachability> monitor;
  {
    std::lock_guard lock(mutex_);
    // The usual case, as this runs for every normal-priority event; it avoids rebuilding the
    // monitor each time. The text is stored even if it has no host, so a repeat of it also stops
    // here.
    if (url == telemetryUrl_) return;
    telemetryUrl_ = url;
    const std::string host = hostOf(url);
    if (host.empty()) return;  // the current monitor stays
    // Replaced whenever the text changes and has a host, even the same host as before.
    monitor = monitorFor(host);
    previous = std::exchange(reachability_, monitor);
  }
  previous.reset();  // stops the old monitor, outside the lock
  if (monitor) refreshMonitorTelemetryNetwork(*monitor);
}

// Null covers both an environment without a factory and a factory that fails. setTelemetryUrl
// calls this with mutex_ held, so a factory must not call back into the service.
std::shared_ptr<NetworkReachability> Telemetry::monitorFor(std::string_view host) const {
  if (!environment_.reachability) return nullptr;
  auto monitor = environment_.reachability(host);
  return monitor ? std::move(*monitor) : nullptr;
}

// The callbacks hold the service weakly because the service owns the monitor; a strong reference
// would form a cycle. They are set before startNotifier, so the first report finds them in place.
void Telemetry::refreshMonitorTelemetryNetwork(NetworkReachability& monitor) {
  const std::weak_ptr<Telemetry> weak = weak_from_this();
  monitor.setWhenReachable([weak] {
    if (auto self = weak.lock()) {
      self->logger_->debug(kNetworkAvailableLine);
      self->flushAll();
    }
  });
  monitor.setWhenUnreachable([weak] {
    if (auto self = weak.lock()) self->logger_->debug(kNetworkUnavailableLine);
  });
  // A monitor that does not start is only logged: uploads go on, without the flush on the
  // network's return.
  if (!monitor.startNotifier()) logger_->debug(kMonitorStartFailedLine);
}

}  // namespace zanthe
