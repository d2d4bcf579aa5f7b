// VeltrixAPI: the client of the event API. It delivers one envelope with three safeguards: the
// envelope is stored before anything is sent and deleted only after the event API has answered;
// attempts repeat with exponential back-off under a RetryStrategy; every attempt first waits for a
// network connection (without a time limit: nothing is sent while offline).
//
//   VeltrixAPI client(endpoint, {.dataController = store});
//   client.post<UnitResponse>(envelope, RetryStrategy::tryFor(86400), [](auto outcome) { ... });
//
// Outcome: a response (a decoded 2xx, `void` for an empty 204, a fatal 4xx whose error reaches the
// completion as the failure) deletes the stored record after the completion ran; when the last
// attempt fails the completion gets unexpectedBehaviour(that error) and the record stays, with the
// last attempt's retry count. The completion runs exactly once, on the main queue.
//
// While one delivery of a (trigger chain id, notification type) pair is in flight, another post of
// the same pair sends nothing (a log line says so) and its completion receives the outcome of the
// delivery in flight; so replaying stored notifications never posts one twice at once.
//
// Every step logs a tagged line through the "VeltrixAPI" logger ("==> " + tag + text, info) and
// the session log (tag + text). Copies share the session, store and in-flight set. Threads: `post`
// from any thread; the steps run on the main queue (or the queue given); the in-flight set is
// guarded by its own mutex.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/logging/Logger.hpp"
#include "network/ApiError.hpp"
#include "network/Envelope.hpp"
#include "network/EnvelopeStore.hpp"
#include "network/EventApiExchange.hpp"
#include "network/ExponentialRetry.hpp"
#include "network/HttpSession.hpp"
#include "network/RetryStrategy.hpp"
#include "network/VeltrixResponse.hpp"
#include "platform/Executor.hpp"
#include "platform/NetworkReachability.hpp"
#include "platform/Promise.hpp"
#include "platform/Timer.hpp"
#include "platform/Url.hpp"

namespace zanthe {

struct VeltrixAPIEnvironment {
  // Null: the shared session.
  std::shared_ptr<HttpSession> session;
  // REQUIRES: not null.
  std::shared_ptr<EnvelopeStore> dataController;
  double retryDelaySeed = 30.0;
  // Makes the monitor each attempt waits on. Empty: NetworkReachability::create().
  NetworkReachabilityFactory reachability;
  // Kept for callers; the post flow has no time limit on the wait.
  double timeout = 60.0;
  // Null: the system timers. REQUIRES: outlives every post.
  TimerService* timers = nullptr;
  // Null: the main queue.
  std::shared_ptr<Executor> mainQueue;
};

class VeltrixAPI {
 public:
  static constexpr const char* kLoggerScope = "VeltrixAPI";
  static constexpr const char* kPostBegin = "SDK_VeltrixClient_PostBegin, ";
  static constexpr const char* kPostPersisted = "SDK_VeltrixClient_PostPersisted, ";
  static constexpr const char* kPostReachability = "SDK_VeltrixClient_PostReachability, ";
  static constexpr const char* kPostAttempt = "SDK_VeltrixClient_PostAttempt, ";
  static constexpr const char* kPostEnd = "SDK_VeltrixClient_PostEnd, ";
  static constexpr const char* kPostFailure = "SDK_VeltrixClient_PostFailure, ";
  static constexpr const char* kPersistenceFailure = "SDK_VeltrixClient_PersistenceFailure, ";
  static constexpr const char* kPostInFlight = "SDK_VeltrixClient_PostInFlight, ";

  template <class R>
  using Outcome = std::expected<VeltrixResponse<R>, ApiError>;
  template <class R>
  using Completion = std::function<void(Outcome<R>)>;

  VeltrixAPI(Url endpoint, VeltrixAPIEnvironment environment);

  const Url& endpoint() const { return endpoint_; }
  double retryDelaySeed() const { return environment_.retryDelaySeed; }
  double reachabilityTimeout() const { return environment_.timeout; }

  template <class R>
  void post(std::shared_ptr<const Envelope> envelope, RetryStrategy strategy,
            Completion<R> completion) const;

  // One exchange: the data task, mapped by mapEventApiExchange.
  template <class R>
  Promise<VeltrixResponse<R>> dataTaskPromise(HttpRequest request) const;

 private:
  using Key = std::pair<std::string, std::string>;
  struct InFlight {
    std::mutex mutex;  // guards deliveries
    // Per pair: the response type and the completions waiting for the delivery's outcome.
    std::map<Key, std::pair<std::type_index, std::shared_ptr<void>>> deliveries;
  };

  void log(const char* tag, const std::string& text) const;
  Promise<void> insert(std::shared_ptr<const Envelope> envelope) const;
  Promise<void> remove(std::shared_ptr<const Envelope> envelope) const;
  Promise<void> waitForConnection() const;
  TimerService& timers() const;

  Url endpoint_;
  VeltrixAPIEnvironment environment_;
  std::shared_ptr<Logger> logger_;
  std::shared_ptr<InFlight> inFlight_;
};

template <class R>
Promise<VeltrixResponse<R>> VeltrixAPI::dataTaskPromise(HttpRequest request) const {
  auto [promise, resolver] = Promise<VeltrixResponse<R>>::pending();
  environment_.session->dataTask(std::move(request), [resolver](HttpExchange exchange) {
    auto outcome = mapEventApiExchange<R>(exchange);
    if (outcome) {
      resolver.fulfill(std::move(*outcome));
    } else {
      resolver.reject(outcome.error());
    }
  });
  return promise;
}

template <class R>
void VeltrixAPI::post(std::shared_ptr<const Envelope> envelope, RetryStrategy strategy,
                      Completion<R> completion) const {
  using Waiters = std::vector<Completion<R>>;
  const Key key{envelope->triggerChainId(), envelope->notificationType()};
  enum class Admission { started, joined, refused };
  auto waiters = std::make_shared<Waiters>();
  Admission admission = Admission::started;
  {
    std::lock_guard lock(inFlight_->mutex);
    auto found = inFlight_->deliveries.find(key);
    if (found == inFlight_->deliveries.end()) {
      waiters->push_back(std::move(completion));
      inFlight_->deliveries.emplace(key, std::pair{std::type_index(typeid(R)), waiters});
    } else if (found->second.first == std::type_index(typeid(R))) {
      std::static_pointer_cast<Waiters>(found->second.second)->push_back(std::move(completion));
      admission = Admission::joined;
    } else {
      admission = Admission::refused;
    }
  }
  if (admission != Admission::started) {
    log(kPostInFlight, envelope->description());
  }
  if (admission == Admission::refused && completion) {
    // Same pair, another response type: it cannot share the outcome.
    environment_.mainQueue->async([completion = std::move(completion)] {
      completion(std::unexpected(ApiError::unexpectedBehaviour(std::make_exception_ptr(
          ErrorException(Error{kLoggerScope, 1, "A post of this notification is in flight."})))));
    });
  }
  if (admission != Admission::started) return;

  const auto self = *this;  // every step holds its own copy of the client
  const auto queue = environment_.mainQueue;
  // Takes the waiters out of the in-flight set, then completes each.
  const auto finish = [self, key](Outcome<R> outcome) {
    std::shared_ptr<Waiters> done;
    {
      std::lock_guard lock(self.inFlight_->mutex);
      auto found = self.inFlight_->deliveries.find(key);
      if (found != self.inFlight_->deliveries.end()) {
        done = std::static_pointer_cast<Waiters>(found->second.second);
        self.inFlight_->deliveries.erase(found);
      }
    }
    if (!done) return;
    for (auto& waiter : *done) {
      if (waiter) waiter(outcome);
    }
  };

  self.log(kPostBegin, envelope->description());
  const auto attempt = [self, envelope](std::int16_t number) {
    self.log(kPostReachability, envelope->description());
    return self.waitForConnection().then(
        [self, envelope, number] {
          auto copy = envelope->newAttempt(number);
          return self.insert(copy).then([self, copy]() -> Promise<VeltrixResponse<R>> {
            self.log(kPostAttempt, copy->description());
            auto request = copy->request(self.endpoint_);
            if (!request) return Promise<VeltrixResponse<R>>::rejected(request.error());
            return self.dataTaskPromise<R>(std::move(*request));
          });
        },
        self.environment_.mainQueue);
  };
  self.insert(envelope)
      .then(
          [self, envelope, strategy, attempt] {
            self.log(kPostPersisted, envelope->description());
            return retryWithExponentialDelay<VeltrixResponse<R>>(
                envelope->retryCount(), strategy, self.environment_.retryDelaySeed, attempt,
                self.timers(), self.environment_.mainQueue);
          },
          queue)
      .whenSettled(
          [self, envelope, finish](const typename Promise<VeltrixResponse<R>>::Result& result) {
            if (!result) {
              const auto error = ApiError::unexpectedBehaviour(result.error());
              self.log(kPostFailure, ApiError::describe(result.error()));
              finish(std::unexpected(error));
              self.log(kPersistenceFailure, ApiError::describe(result.error()));
              return;
            }
            const VeltrixResponse<R>& response = *result;
            self.log(kPostEnd, response.description());
            if (const ApiError* fatal = response.fatalError()) {
              finish(std::unexpected(*fatal));
            } else {
              finish(response);
            }
            self.remove(envelope).catchError(
                [self](const std::exception_ptr& error) {
                  self.log(kPersistenceFailure, ApiError::describe(error));
                },
                self.environment_.mainQueue);
          },
          queue);
}

}  // namespace zanthe
