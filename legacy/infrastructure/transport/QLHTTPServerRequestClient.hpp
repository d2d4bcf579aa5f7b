// QLHTTPServerRequestClient: sends each request object, written by the serializer, to the
// endpoint address plus the request's path, and reads the reply back into a response object.
//
//   auto client = std::make_shared<QLHTTPServerRequestClient>(serializer, endpoint, queue);
//   client->beginDispatchRequest(request, callback, redirectionObserver);
//
// Replies: a 2xx body becomes the serializer's object, or a fatal QLErrorResponse when the
// serializer rejects it; an empty 2xx body the not-fatal "QLEmptyResponseException"; an error
// (status outside 2xx with code = status, the transport's own error when no answer came, a
// refused redirect) a not-fatal QLErrorResponse named by its domain; a cancellation the
// not-fatal "cancelled" one. The callback runs once per request, on `queue`, outside the lock;
// the request has then left both tables. A permanent redirect moves `endpointAddress` and is
// reported to the redirection observer with the new endpoint.
// Threads: `mutex_` (recursive) guards the tables and the endpoint.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/observables/QLObservable.hpp"
#include "legacy/infrastructure/transport/QLPRequestClient.hpp"
#include "legacy/infrastructure/transport/QLSimpleWebRequest.hpp"

namespace zanthe {

class QLHTTPServerRequestClient final
    : public QLPRequestClient,
      public std::enable_shared_from_this<QLHTTPServerRequestClient> {
 public:
  // REQUIRES: serializer and queue are not null. A null session means the shared one.
  QLHTTPServerRequestClient(std::shared_ptr<QLPSerializer> serializer,
                            QLHTTPTransportServerAddressImpl endpoint,
                            std::shared_ptr<Executor> queue,
                            std::shared_ptr<HttpSession> session = nullptr);

  void beginDispatchRequest(const QLTransportRequestPtr& request, QLRequestCallback callback,
                            QLRedirectionObserver redirectionObserver) override;
  void cancelRequest(const QLTransportRequestPtr& request) override;
  void addObserver(const std::shared_ptr<QLPRequestClientObserver>& observer) override {
    observers_.addObserver(observer);
  }
  void removeObserver(const std::shared_ptr<QLPRequestClientObserver>& observer) override {
    observers_.removeObserver(observer);
  }

  QLHTTPTransportServerAddressImpl endpointAddress() const;
  void setEndpointAddress(QLHTTPTransportServerAddressImpl address);
  // Requests under way (in the callback table).
  std::size_t pendingRequestCount() const;

 private:
  void completed(const QLTransportRequestPtr& request, QLSimpleWebRequest& web);
  void moved(const Url& from, const Url& to);

  const std::shared_ptr<QLPSerializer> serializer_;
  const std::shared_ptr<Executor> queue_;
  const std::shared_ptr<HttpSession> session_;
  QLObservable<QLPRequestClientObserver> observers_;
  mutable std::recursive_mutex mutex_;  // guards the members below
  QLHTTPTransportServerAddressImpl endpoint_;
  std::map<QLTransportRequest*, std::pair<QLTransportRequestPtr, QLRequestCallback>>
      requestCallbacks_;
  std::map<QLTransportRequest*, std::shared_ptr<QLSimpleWebRequest>> requestsToWebRequests_;
};

}  // namespace zanthe
