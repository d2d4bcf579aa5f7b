// QLPersistentRequestClient: keeps each request's handlers (QLPersistentRequestState) while the
// inner client works on it, and sends a request again when the exchange failed for a reason that
// passes: the transport reached no server, or the connection broke before an answer came.
//
//   auto persistent = std::make_shared<QLPersistentRequestClient>(httpClient);
//   auto tested = std::make_shared<QLPersistentRequestClient>(
//       httpClient, QLPersistentRequestClient::Settings{.timers = &manualTimers});
//
// Retries follow `QLRequestRetrySchedule` on the injected timers: by default three more sends,
// 2 s, 4 s and 8 s after each failure, so a request ends at most 14 s (plus its exchanges) after
// its first failure. Nothing else is sent again: a status answer (the server decided, and the rule
// download has its own retry for server errors), an empty or unreadable reply, a refused redirect,
// a TLS failure or a cancellation reaches the handler at once. After the last retry the handler
// gets the last failure. The state is removed before the handler runs; the handler runs once.
//
// `cancelRequest` of a request that waits for its retry calls the handler at once (on `queue`)
// with the not-fatal "cancelled" response and sends nothing more; of a request under way it is
// passed to the inner client, and the answer that follows is never retried.
// Threads: `mutex_` guards the state table; handlers and timer handles are used outside it.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "legacy/infrastructure/observables/QLObservable.hpp"
#include "legacy/infrastructure/transport/QLForwardingRequestClient.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

// The bounded back-off of the persistent client: retry n (from 1) waits
// firstDelaySeconds * factor^(n-1) seconds; there are at most maxRetries of them.
struct QLRequestRetrySchedule {
  int maxRetries = 3;
  double firstDelaySeconds = 2.0;
  double factor = 2.0;

  // REQUIRES: 1 <= retry <= maxRetries.
  double delayBeforeRetry(int retry) const;
  // No retry at all.
  static QLRequestRetrySchedule none() { return {.maxRetries = 0}; }
};

// True for a failure worth sending again: a not-fatal error response of the HTTP session that
// means no server was reached (name not resolved, connection refused, time-out) or the
// connection broke without an answer.
bool QLIsTransientTransportFailure(const QLObjectPtr& response);

struct QLPersistentRequestState {
  QLRequestCallback responseHandler;
  QLRedirectionObserver redirectionObserver;
};

class QLPersistentRequestClient final
    : public QLForwardingRequestClient,
      public std::enable_shared_from_this<QLPersistentRequestClient> {
 public:
  struct Settings {
    QLRequestRetrySchedule retrySchedule;
    // Null: the system timers. REQUIRES: outlives the client.
    TimerService* timers = nullptr;
    // Where retries start and a cancelled wait is answered. Null: the shared request queue.
    std::shared_ptr<Executor> queue;
  };

  // REQUIRES: requestClient is not null.
  explicit QLPersistentRequestClient(std::shared_ptr<QLPRequestClient> requestClient);
  QLPersistentRequestClient(std::shared_ptr<QLPRequestClient> requestClient, Settings settings);

  void beginDispatchRequest(const QLTransportRequestPtr& request, QLRequestCallback callback,
                            QLRedirectionObserver redirectionObserver) override;
  void cancelRequest(const QLTransportRequestPtr& request) override;

  std::size_t persistentRequestStateCount() const;

 private:
  struct Entry {
    QLPersistentRequestState state;
    int retries = 0;
    bool cancelled = false;
    // Set while the request waits for its next send.
    std::unique_ptr<TimerHandle> retryTimer;
  };

  void send(const QLTransportRequestPtr& request, QLRedirectionObserver redirectionObserver);
  void answered(const QLTransportRequestPtr& request, const QLObjectPtr& response);
  void retry(const QLTransportRequestPtr& request);

  const Settings settings_;
  mutable std::mutex mutex_;  // guards persistentRequestStates_
  std::map<QLTransportRequest*, Entry> persistentRequestStates_;
};

}  // namespace zanthe
