#include "legacy/infrastructure/transport/QLSessionRequestClient.hpp"

#include <any>
#include <vector>

namespace zanthe {

QLSessionRequestClient::~QLSessionRequestClient() {
  std::lock_guard lock(mutex_);
  stopObservingLocked();
}

void QLSessionRequestClient::beginDispatchRequest(const QLTransportRequestPtr& request,
                                                  QLRequestCallback callback,
                                                  QLRedirectionObserver redirectionObserver) {
  std::weak_ptr<QLSessionRequestClient> weak = weak_from_this();
  if (request->requiresAuthentication()) {
    std::lock_guard lock(mutex_);
    pendingAuthenticatedRequests_[request.get()] = request;
    if (!authenticationStateObservation_) {
      if (auto manager = sessionManager_.lock()) {
        authenticationStateObservation_ = manager->addObserverBlock(
            [weak](QLKVObservable&, const std::string&, const QLKVChange& change) {
              auto self = weak.lock();
              const auto* state = std::any_cast<std::int64_t>(&change.newValue);
              if (self && state) self->authenticationStateChanged(*state);
            },
            QLPSessionManager::kAuthenticationStateKey);
      }
    }
  }
  requestClient_->beginDispatchRequest(
      request,
      [weak, callback = std::move(callback)](const QLTransportRequestPtr& done,
                                             const QLObjectPtr& response) {
        if (auto self = weak.lock()) {
          self->answered(done, response, callback);
        } else if (callback) {
          callback(done, response);
        }
      },
      std::move(redirectionObserver));
}

void QLSessionRequestClient::answered(const QLTransportRequestPtr& request,
                                      const QLObjectPtr& response,
                                      const QLRequestCallback& callback) {
  if (request->requiresAuthentication()) {
    std::lock_guard lock(mutex_);
    pendingAuthenticatedRequests_.erase(request.get());
    if (pendingAuthenticatedRequests_.empty()) stopObservingLocked();
  }
  logOutIfRequestReceivedFatalErrorResponse(request, response);
  if (callback) callback(request, response);
}

void QLSessionRequestClient::logOutIfRequestReceivedFatalErrorResponse(
    const QLTransportRequestPtr& request, const QLObjectPtr& response) {
  const auto error = std::dynamic_pointer_cast<QLErrorResponse>(response);
  if (!error || !error->isFatal || !request->requiresAuthentication()) return;
  if (auto manager = sessionManager_.lock()) manager->logOutWithError(error->error);
}

void QLSessionRequestClient::authenticationStateChanged(std::int64_t state) {
  if (state == QLAuthenticationStateAuthenticated) return;
  std::vector<QLTransportRequestPtr> cancelled;
  {
    std::lock_guard lock(mutex_);
    for (auto& [key, request] : pendingAuthenticatedRequests_) cancelled.push_back(request);
    pendingAuthenticatedRequests_.clear();
    stopObservingLocked();
  }
  for (const auto& request : cancelled) requestClient_->cancelRequest(request);
}

void QLSessionRequestClient::stopObservingLocked() {
  if (!authenticationStateObservation_) return;
  if (auto manager = sessionManager_.lock()) {
    manager->removeBlockKVObservation(authenticationStateObservation_);
  }
  authenticationStateObservation_.reset();
}

std::size_t QLSessionRequestClient::pendingAuthenticatedRequestCount() const {
  std::lock_guard lock(mutex_);
  return pendingAuthenticatedRequests_.size();
}

bool QLSessionRequestClient::isObservingAuthenticationState() const {
  std::lock_guard lock(mutex_);
  return authenticationStateObservation_ != nullptr;
}

}  // namespace zanthe
