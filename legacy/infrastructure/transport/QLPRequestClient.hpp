// QLPRequestClient: what every client of the older transport answers. A request goes in with a
// callback; the callback gets the request and one response object: the decoded reply, or a
// QLErrorResponse. Clients stack: the session client over the persistent client over the HTTP
// client.
//
//   client->beginDispatchRequest(request, [](auto req, QLObjectPtr response) { ... },
//                                [](auto req, const QLHTTPTransportServerAddressImpl& moved) {});
//
// The callback runs once per request, on the client's callback queue, cancelled requests
// included (with a non-fatal "cancelled" QLErrorResponse). A decoded reply whose graph has a
// cycle is unlinked when the last pointer to the response goes (QLGraphAdapter): a part kept
// beyond the response is kept through it (`std::shared_ptr<T>(response, part)`). The redirection observer hears of a
// permanent move of the endpoint only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "legacy/infrastructure/transport/QLTransportMessages.hpp"
#include "platform/Url.hpp"

namespace zanthe {

// The address of a server of the older transport: the endpoint URL the request paths are
// appended to.
class QLHTTPTransportServerAddressImpl {
 public:
  explicit QLHTTPTransportServerAddressImpl(Url url) : url_(std::move(url)) {}
  const Url& url() const { return url_; }
  bool operator==(const QLHTTPTransportServerAddressImpl&) const = default;

 private:
  Url url_;
};

using QLRequestCallback = std::function<void(const QLTransportRequestPtr&, const QLObjectPtr&)>;
using QLRedirectionObserver =
    std::function<void(const QLTransportRequestPtr&, const QLHTTPTransportServerAddressImpl&)>;

class QLPRequestClient;

// Every call is optional; they run on the thread that sends or receives.
class QLPRequestClientObserver {
 public:
  virtual ~QLPRequestClientObserver() = default;
  virtual void requestClientWillSendData(QLPRequestClient&, const std::string&) {}
  virtual void requestClientDidReceiveData(QLPRequestClient&, const std::string&) {}
  virtual void requestClientWillSendRequest(QLPRequestClient&, const QLTransportRequestPtr&) {}
  virtual void requestClientDidReceiveResponse(QLPRequestClient&, const QLObjectPtr&) {}
};

class QLPRequestClient {
 public:
  virtual ~QLPRequestClient() = default;
  // REQUIRES: request is not null.
  virtual void beginDispatchRequest(const QLTransportRequestPtr& request,
                                    QLRequestCallback callback,
                                    QLRedirectionObserver redirectionObserver) = 0;
  // A request that is not under way is ignored.
  virtual void cancelRequest(const QLTransportRequestPtr& request) = 0;
  virtual void addObserver(const std::shared_ptr<QLPRequestClientObserver>& observer) = 0;
  virtual void removeObserver(const std::shared_ptr<QLPRequestClientObserver>& observer) = 0;
};

}  // namespace zanthe
