// QLPersistentRequestClient: keeps each request's handlers (QLPersistentRequestState) while the
// inner client works on it, so the state outlives the inner client's own bookkeeping; the state
// is removed when the answer comes, before its handler runs.
//
//   auto persistent = std::make_shared<QLPersistentRequestClient>(httpClient);
//
// Requests are sent once; nothing is retried. Threads: `mutex_` guards the state table; handlers
// run on the inner client's callback queue, outside the lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "legacy/infrastructure/observables/QLObservable.hpp"
#include "legacy/infrastructure/transport/QLForwardingRequestClient.hpp"

namespace zanthe {

struct QLPersistentRequestState {
  QLRequestCallback responseHandler;
  QLRedirectionObserver redirectionObserver;
};

class QLPersistentRequestClient final
    : public QLForwardingRequestClient,
      public std::enable_shared_from_this<QLPersistentRequestClient> {
 public:
  // REQUIRES: requestClient is not null.
  explicit QLPersistentRequestClient(std::shared_ptr<QLPRequestClient> requestClient)
      : QLForwardingRequestClient(std::move(requestClient)) {}

  void beginDispatchRequest(const QLTransportRequestPtr& request, QLRequestCallback callback,
                            QLRedirectionObserver redirectionObserver) override;

  std::size_t persistentRequestStateCount() const;

 private:
  mutable std::mutex mutex_;  // guards persistentRequestStates_
  std::map<QLTransportRequest*, QLPersistentRequestState> persistentRequestStates_;
};

}  // namespace zanthe
