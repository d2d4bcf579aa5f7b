#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"

namespace zanthe {

void QLPersistentRequestClient::beginDispatchRequest(const QLTransportRequestPtr& request,
                                                     QLRequestCallback callback,
                                                     QLRedirectionObserver redirectionObserver) {
  {
    std::lock_guard lock(mutex_);
    persistentRequestStates_[request.get()] = {std::move(callback), redirectionObserver};
  }
  std::weak_ptr<QLPersistentRequestClient> weak = weak_from_this();
  requestClient_->beginDispatchRequest(
      request,
      [weak](const QLTransportRequestPtr& answered, const QLObjectPtr& response) {
        auto self = weak.lock();
        if (!self) return;
        QLPersistentRequestState state;
        {
          std::lock_guard lock(self->mutex_);
          auto found = self->persistentRequestStates_.find(answered.get());
          if (found == self->persistentRequestStates_.end()) return;
          state = std::move(found->second);
          self->persistentRequestStates_.erase(found);
        }
        if (state.responseHandler) state.responseHandler(answered, response);
      },
      std::move(redirectionObserver));
}

std::size_t QLPersistentRequestClient::persistentRequestStateCount() const {
  std::lock_guard lock(mutex_);
  return persistentRequestStates_.size();
}

}  // namespace zanthe
