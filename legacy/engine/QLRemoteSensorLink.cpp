/*
 * Runs one connection through a cycle: `start` posts `attempt`, which either installs the new
 * service or arms a timer for the next attempt, and `lost` empties the slot and arms the same
 * timer. Shared state is read or changed under `mutex_` and copied to locals, so that connecting,
 * registering, cancelling and logging happen after it is released. Queued work holds the link
 * weakly and does nothing once the link is gone. `generation_` ties a loss report to the
 * connection it came from.
 */
#include "legacy/engine/QLRemoteSensorLink.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/logging/QLLogMsg.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {

namespace {

void logLine(std::int32_t severity, const std::string& message) {
  if (auto log = QLLogMsg::sharedLogMsg()) log->output(severity, "QLRemoteSensorLink", 0, message);
}

}  // namespace

std::shared_ptr<QLRemoteSensorLink> QLRemoteSensorLink::create(
    const QLDeviceProfile& profile, TimerService& timers, std::shared_ptr<Executor> sensorsQueue,
    std::shared_ptr<Executor> connectQueue) {
  if (profile.kind == QLDeviceProfileKind::normal) return nullptr;
  if (!connectQueue) connectQueue = SerialQueue::create("QLRemoteSensorLink");
  return std::make_shared<QLRemoteSensorLink>(profile.hostName, profile.port, timers,
                                              std::move(sensorsQueue), std::move(connectQueue));
}

QLRemoteSensorLink::QLRemoteSensorLink(std::string hostName, int port, TimerService& timers,
                                       std::shared_ptr<Executor> sensorsQueue,
                                       std::shared_ptr<Executor> connectQueue)
    : hostName_(std::move(hostName)),
      port_(port),
      timers_(timers),
      sensorsQueue_(std::move(sensorsQueue)),
      connectQueue_(std::move(connectQueue)) {}

QLRemoteSensorLink::~QLRemoteSensorLink() {
  stop();
}

void QLRemoteSensorLink::registerSensor(const std::shared_ptr<QLPRemoteSensor>& sensor) {
  std::shared_ptr<QLRemoteSensorDataService> service;
  {
    std::lock_guard lock(mutex_);
    // Storing the sensor and reading `service_` under one lock leaves no gap: either `attempt`
    // copies the sensor from the list, or the service is already visible here and gets it
    // directly.
    sensors_.push_back(sensor);
    service = service_;
  }
  if (service) service->registerSensor(sensor);
}

void QLRemoteSensorLink::setConnectedHandler(ConnectedHandler handler) {
  std::shared_ptr<QLRemoteSensorDataService> service;
  {
    std::lock_guard lock(mutex_);
    connectedHandler_ = handler;
    // A connection made before now read no handler (attempt takes both under this lock).
    if (service_ && service_->isConnected()) service = service_;
  }
  if (service && handler) {
    // The job shares ownership of the service, so the reference stays valid even if the link drops
    // it first.
    sensorsQueue_->async([handler = std::move(handler), service] { handler(*service); });
  }
}

void QLRemoteSensorLink::start() {
  {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
    retryDelay_ = kFirstRetryDelay;
  }
  connectQueue_->async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->attempt();
  });
}

void QLRemoteSensorLink::stop() {
  std::shared_ptr<QLRemoteSensorDataService> service;
  std::unique_ptr<TimerHandle> retry;
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    // Outdates loss reports of the dropped connection. If that was number 1, this makes 2 and the
    // next connection gets 3, so a late `lost(1)` returns early.
    ++generation_;
    service = std::move(service_);
    retry = std::move(retry_);
  }
  if (retry) retry->cancel();
  // `service` goes here, outside the lock: its reader may be reporting a loss meanwhile.
}

bool QLRemoteSensorLink::isConnected() const {
  std::lock_guard lock(mutex_);
  // `service_` stays set after a break until `lost` clears it, so the service is asked as well.
  return service_ && service_->isConnected();
}

bool QLRemoteSensorLink::sendJsonObject(const nlohmann::json& message) {
  std::shared_ptr<QLRemoteSensorDataService> service;
  {
    std::lock_guard lock(mutex_);
    service = service_;
  }
  return service && service->sendJsonObject(message);
}

void QLRemoteSensorLink::attempt() {
  {
    std::lock_guard lock(mutex_);
    // A quick `stop` and `start` can leave two attempts queued; the second ends here if the first
    // has connected or is still connecting.
    if (!running_ || service_ || attempting_) return;
    attempting_ = true;
  }
  auto connected = QLRemoteSensorDataService::connect(hostName_, port_, sensorsQueue_);
  std::shared_ptr<QLRemoteSensorDataService> service;
  std::vector<std::shared_ptr<QLPRemoteSensor>> sensors;
  ConnectedHandler handler;
  unsigned generation = 0;
  double retryIn = 0;
  {
    std::lock_guard lock(mutex_);
    // Cleared before the `running_` test, so an attempt that ends after a `stop` does not block
    // those of a later `start`.
    attempting_ = false;
    if (!running_) return;  // stopped meanwhile: the new connection, if any, is dropped
    if (!connected) {
      retryIn = scheduleRetryLocked();
    } else {
      service = service_ = *connected;
      generation = ++generation_;
      retryDelay_ = kFirstRetryDelay;
      std::erase_if(sensors_, [](const auto& s) { return s.expired(); });
      // A sensor can still die between the pruning and this `lock`, which is why the loop below
      // tests for null.
      for (const auto& s : sensors_) sensors.push_back(s.lock());
      handler = connectedHandler_;
    }
  }
  if (!connected) {
    logLine(1, connected.error().localizedDescription);
    logRetry(retryIn);
    return;
  }
  for (const auto& s : sensors) {
    if (s) service->registerSensor(s);
  }
  // The link owns the service, so a strong pointer here would form a cycle that keeps both alive.
  service->setErrorHandler([weak = weak_from_this(), generation](const Error&) {
    if (auto self = weak.lock()) self->lost(generation);
  });
  logLine(0, fmt::format("Connected to the remote sensor host {}:{}", hostName_, port_));
  // A loss before the handler was set reported to nobody; `lost` ignores a second report.
  if (!service->isConnected()) {
    sensorsQueue_->async([weak = weak_from_this(), generation] {
      if (auto self = weak.lock()) self->lost(generation);
    });
    return;
  }
  if (handler) {
    sensorsQueue_->async([handler, service] { handler(*service); });
  }
}

void QLRemoteSensorLink::lost(unsigned generation) {
  std::shared_ptr<QLRemoteSensorDataService> service;
  double retryIn = 0;
  {
    std::lock_guard lock(mutex_);
    // After the first report `service_` is empty, so a repeated one neither arms a second retry
    // nor doubles the delay again.
    if (!running_ || generation != generation_ || !service_) return;
    service = std::move(service_);
    retryIn = scheduleRetryLocked();
  }
  logRetry(retryIn);
}

double QLRemoteSensorLink::scheduleRetryLocked() {
  const double delay = retryDelay_;
  // Repeated failures wait 1, 2, 4, 8, 16, 32 and then min(64, 60) = 60 s, until a connection or a
  // `start` resets the delay.
  retryDelay_ = std::min(retryDelay_ * 2, kMaximumRetryDelay);
  retry_ = timers_.schedule(delay, std::nullopt, connectQueue_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->attempt();
  });
  return delay;
}

void QLRemoteSensorLink::logRetry(double delay) const {
  logLine(1, fmt::format("Connecting to the remote sensor host {}:{} again in {:g} s", hostName_,
                         port_, delay));
}

}  // namespace zanthe
