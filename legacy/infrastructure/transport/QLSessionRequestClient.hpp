// QLSessionRequestClient: ties requests that need an authenticated session to the session
// manager. While such requests run it observes the manager's authentication state; a change to
// any state other than authenticated cancels them all (each then calls back once with the
// not-fatal "cancelled" response, which never logs out). A fatal error response to an
// authenticated request logs the session out with that error.
//
//   auto client = std::make_shared<QLSessionRequestClient>(persistentClient, sessionManager);
//
// Threads: `mutex_` (recursive) guards the pending set and the observation; callbacks and the
// log-out run outside it.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "legacy/infrastructure/transport/QLForwardingRequestClient.hpp"
#include "legacy/infrastructure/transport/QLPSessionManager.hpp"

namespace zanthe {

class QLSessionRequestClient final : public QLForwardingRequestClient,
                                     public std::enable_shared_from_this<QLSessionRequestClient> {
 public:
  // REQUIRES: requestClient is not null. The manager is held weakly (it holds this client).
  QLSessionRequestClient(std::shared_ptr<QLPRequestClient> requestClient,
                         std::weak_ptr<QLPSessionManager> sessionManager)
      : QLForwardingRequestClient(std::move(requestClient)),
        sessionManager_(std::move(sessionManager)) {}
  ~QLSessionRequestClient() override;

  void beginDispatchRequest(const QLTransportRequestPtr& request, QLRequestCallback callback,
                            QLRedirectionObserver redirectionObserver) override;

  std::size_t pendingAuthenticatedRequestCount() const;
  bool isObservingAuthenticationState() const;

 private:
  void answered(const QLTransportRequestPtr& request, const QLObjectPtr& response,
                const QLRequestCallback& callback);
  void logOutIfRequestReceivedFatalErrorResponse(const QLTransportRequestPtr& request,
                                                 const QLObjectPtr& response);
  void authenticationStateChanged(std::int64_t state);
  void stopObservingLocked();

  const std::weak_ptr<QLPSessionManager> sessionManager_;
  mutable std::recursive_mutex mutex_;  // guards the members below
  std::map<QLTransportRequest*, QLTransportRequestPtr> pendingAuthenticatedRequests_;
  std::shared_ptr<QLKVObserver> authenticationStateObservation_;
};

}  // namespace zanthe
