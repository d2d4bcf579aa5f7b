// QLForwardingRequestClient: the base of a client that wraps another one. Cancellation and
// observers go straight to the inner client; a subclass adds its own handling around
// beginDispatchRequest.
#pragma once

#include <memory>

#include "legacy/infrastructure/transport/QLPRequestClient.hpp"

namespace zanthe {

class QLForwardingRequestClient : public QLPRequestClient {
 public:
  // REQUIRES: requestClient is not null.
  explicit QLForwardingRequestClient(std::shared_ptr<QLPRequestClient> requestClient)
      : requestClient_(std::move(requestClient)) {}

  void cancelRequest(const QLTransportRequestPtr& request) override {
    requestClient_->cancelRequest(request);
  }
  void addObserver(const std::shared_ptr<QLPRequestClientObserver>& observer) override {
    requestClient_->addObserver(observer);
  }
  void removeObserver(const std::shared_ptr<QLPRequestClientObserver>& observer) override {
    requestClient_->removeObserver(observer);
  }

  const std::shared_ptr<QLPRequestClient>& requestClient() const { return requestClient_; }

 protected:
  const std::shared_ptr<QLPRequestClient> requestClient_;
};

}  // namespace zanthe
