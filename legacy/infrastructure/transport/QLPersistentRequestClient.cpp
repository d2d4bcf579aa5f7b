#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "core/logging/LogFactory.hpp"
#include "legacy/infrastructure/transport/QLSimpleWebRequest.hpp"
#include "network/HttpSession.hpp"

namespace zanthe {

namespace {

const std::shared_ptr<Logger>& logger() {
  static const std::shared_ptr<Logger> instance = LogFactory::create("QLPersistentRequestClient");
  return instance;
}

// The transfer library's codes for "no server reached" and "connection broke without an answer".
constexpr int kTransientCodes[] = {
    6,   // host name not resolved
    7,   // connection refused or unreachable
    28,  // timed out
    52,  // the server sent nothing
    55,  // sending failed
    56,  // receiving failed
};

}  // namespace

double QLRequestRetrySchedule::delayBeforeRetry(int retry) const {
  return firstDelaySeconds * std::pow(factor, retry - 1);
}

bool QLIsTransientTransportFailure(const QLObjectPtr& response) {
  const auto failed = std::dynamic_pointer_cast<QLErrorResponse>(response);
  if (failed == nullptr || failed->isFatal) return false;
  if (failed->error.domain != HttpSession::kErrorDomain) return false;
  for (const int code : kTransientCodes) {
    if (failed->error.code == code) return true;
  }
  return false;
}

QLPersistentRequestClient::QLPersistentRequestClient(
    std::shared_ptr<QLPRequestClient> requestClient)
    : QLPersistentRequestClient(std::move(requestClient), Settings{}) {}

QLPersistentRequestClient::QLPersistentRequestClient(
    std::shared_ptr<QLPRequestClient> requestClient, Settings settings)
    : QLForwardingRequestClient(std::move(requestClient)), settings_([&] {
        if (settings.timers == nullptr) settings.timers = &TimerService::system();
        if (settings.queue == nullptr) settings.queue = QLSimpleWebRequest::sharedRequestQueue();
        return std::move(settings);
      }()) {}

void QLPersistentRequestClient::beginDispatchRequest(const QLTransportRequestPtr& request,
                                                     QLRequestCallback callback,
                                                     QLRedirectionObserver redirectionObserver) {
  std::unique_ptr<TimerHandle> replaced;
  {
    std::lock_guard lock(mutex_);
    Entry& entry = persistentRequestStates_[request.get()];
    replaced = std::move(entry.retryTimer);
    entry = Entry{};
    entry.state = {std::move(callback), redirectionObserver};
  }
  send(request, std::move(redirectionObserver));
}

void QLPersistentRequestClient::send(const QLTransportRequestPtr& request,
                                     QLRedirectionObserver redirectionObserver) {
  std::weak_ptr<QLPersistentRequestClient> weak = weak_from_this();
  requestClient_->beginDispatchRequest(
      request,
      [weak](const QLTransportRequestPtr& answered, const QLObjectPtr& response) {
        if (const auto self = weak.lock()) self->answered(answered, response);
      },
      std::move(redirectionObserver));
}

void QLPersistentRequestClient::answered(const QLTransportRequestPtr& request,
                                         const QLObjectPtr& response) {
  QLPersistentRequestState state;
  {
    std::lock_guard lock(mutex_);
    auto found = persistentRequestStates_.find(request.get());
    if (found == persistentRequestStates_.end()) return;
    Entry& entry = found->second;
    const auto& schedule = settings_.retrySchedule;
    if (!entry.cancelled && entry.retries < schedule.maxRetries &&
        QLIsTransientTransportFailure(response)) {
      entry.retries += 1;
      const double delay = schedule.delayBeforeRetry(entry.retries);
      const auto error = std::dynamic_pointer_cast<QLErrorResponse>(response)->error;
      logger()->info(fmt::format("Sending {} again in {} s (retry {} of {}) after: {}",
                                 request->path(), delay, entry.retries, schedule.maxRetries,
                                 error.localizedDescription));
      std::weak_ptr<QLPersistentRequestClient> weak = weak_from_this();
      // Scheduling under the lock is safe: the block only runs later, on the queue.
      entry.retryTimer =
          settings_.timers->schedule(delay, std::nullopt, settings_.queue, [weak, request] {
            if (const auto self = weak.lock()) {
              self->retry(request);
            }
          });
      return;
    }
    state = std::move(entry.state);
    persistentRequestStates_.erase(found);
  }
  if (state.responseHandler) state.responseHandler(request, response);
}

void QLPersistentRequestClient::retry(const QLTransportRequestPtr& request) {
  std::unique_ptr<TimerHandle> fired;
  QLRedirectionObserver observer;
  {
    std::lock_guard lock(mutex_);
    auto found = persistentRequestStates_.find(request.get());
    if (found == persistentRequestStates_.end() || !found->second.retryTimer) return;
    fired = std::move(found->second.retryTimer);
    observer = found->second.state.redirectionObserver;
  }
  send(request, std::move(observer));
}

void QLPersistentRequestClient::cancelRequest(const QLTransportRequestPtr& request) {
  std::unique_ptr<TimerHandle> waiting;
  QLPersistentRequestState state;
  {
    std::lock_guard lock(mutex_);
    auto found = persistentRequestStates_.find(request.get());
    if (found != persistentRequestStates_.end()) {
      if (found->second.retryTimer) {
        waiting = std::move(found->second.retryTimer);
        state = std::move(found->second.state);
        persistentRequestStates_.erase(found);
      } else {
        found->second.cancelled = true;
      }
    }
  }
  if (!waiting) {
    requestClient_->cancelRequest(request);
    return;
  }
  // Outside the lock: a timer block already running may be waiting for it.
  waiting.reset();
  settings_.queue->async([request, handler = std::move(state.responseHandler)] {
    if (handler) {
      handler(request, std::make_shared<QLErrorResponse>(kQLCancelledErrorName,
                                                         kQLCancelledErrorDescription, false));
    }
  });
}

std::size_t QLPersistentRequestClient::persistentRequestStateCount() const {
  std::lock_guard lock(mutex_);
  return persistentRequestStates_.size();
}

}  // namespace zanthe
