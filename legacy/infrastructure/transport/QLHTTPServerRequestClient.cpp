#include "legacy/infrastructure/transport/QLHTTPServerRequestClient.hpp"

#include "core/logging/LogFactory.hpp"
#include "network/DefaultHttpClient.hpp"

namespace zanthe {

namespace {

const std::shared_ptr<Logger>& logger() {
  static const std::shared_ptr<Logger> instance = LogFactory::create("QLHTTPServerRequestClient");
  return instance;
}

Url requestUrl(const Url& endpoint, const std::string& path) {
  return path.empty() ? endpoint : endpoint.appendingPathSegment(path);
}

// The endpoint that `movedTo` (a request's new URL) implies: the URL without the request's own
// path; nothing when the new URL does not end with that path.
std::optional<Url> movedEndpoint(const Url& movedTo, const std::string& path) {
  std::string suffix = "/";
  suffix += path;
  const std::string text = movedTo.toString();
  if (!text.ends_with(suffix)) return std::nullopt;
  return Url::parse(std::string_view(text).substr(0, text.size() - suffix.size()));
}

}  // namespace

QLHTTPServerRequestClient::QLHTTPServerRequestClient(std::shared_ptr<QLPSerializer> serializer,
                                                     QLHTTPTransportServerAddressImpl endpoint,
                                                     std::shared_ptr<Executor> queue,
                                                     std::shared_ptr<HttpSession> session)
    : serializer_(std::move(serializer)),
      queue_(std::move(queue)),
      session_(session ? std::move(session) : HttpSession::shared()),
      endpoint_(std::move(endpoint)) {}

QLHTTPTransportServerAddressImpl QLHTTPServerRequestClient::endpointAddress() const {
  std::lock_guard lock(mutex_);
  return endpoint_;
}

void QLHTTPServerRequestClient::setEndpointAddress(QLHTTPTransportServerAddressImpl address) {
  std::lock_guard lock(mutex_);
  endpoint_ = std::move(address);
}

std::size_t QLHTTPServerRequestClient::pendingRequestCount() const {
  std::lock_guard lock(mutex_);
  return requestCallbacks_.size();
}

void QLHTTPServerRequestClient::beginDispatchRequest(const QLTransportRequestPtr& request,
                                                     QLRequestCallback callback,
                                                     QLRedirectionObserver redirectionObserver) {
  observers_.notifyObservers([&](auto& o) { o.requestClientWillSendRequest(*this, request); });
  auto body = serializer_->dataForObject(QLObjectPtr(request));
  if (!body) {
    // Nothing went out: the callback still hears of it, once, on the queue.
    auto response = std::make_shared<QLErrorResponse>(body.error(), true);
    queue_->async([request, callback = std::move(callback), response] {
      if (callback) callback(request, response);
    });
    return;
  }
  std::string data(body->begin(), body->end());
  observers_.notifyObservers([&](auto& o) { o.requestClientWillSendData(*this, data); });

  Url base;
  {
    std::lock_guard lock(mutex_);
    base = request->targetAddress.value_or(endpoint_.url());
  }
  HttpRequest http{requestUrl(base, request->path()), request->httpMethod()};
  http.body = std::move(data);
  http = DefaultHttpClient::stamped(std::move(http));
  auto web = QLSimpleWebRequest::create(session_, std::move(http));
  web->setCallbackQueue(queue_);
  std::weak_ptr<QLHTTPServerRequestClient> weak = weak_from_this();
  web->setResponseHandler([weak, request](QLSimpleWebRequest& done) {
    if (auto self = weak.lock()) self->completed(request, done);
  });
  const bool toEndpoint = !request->targetAddress.has_value();
  web->setRedirectionHandler(
      [weak, request, base, toEndpoint, observer = std::move(redirectionObserver)](const Url& to) {
        auto self = weak.lock();
        if (!self) return;
        const auto endpoint = movedEndpoint(to, request->path());
        if (!endpoint) {
          logger()->info("A permanent redirect left the endpoint's layout; the endpoint is kept");
          return;
        }
        if (toEndpoint) self->moved(base, *endpoint);
        if (observer) observer(request, QLHTTPTransportServerAddressImpl(*endpoint));
      });
  {
    std::lock_guard lock(mutex_);
    requestCallbacks_[request.get()] = {request, std::move(callback)};
    requestsToWebRequests_[request.get()] = web;
  }
  web->start();
}

void QLHTTPServerRequestClient::moved(const Url& from, const Url& to) {
  std::lock_guard lock(mutex_);
  // Only the endpoint this request was sent to moves.
  if (endpoint_.url() == from) endpoint_ = QLHTTPTransportServerAddressImpl(to);
}

void QLHTTPServerRequestClient::cancelRequest(const QLTransportRequestPtr& request) {
  std::shared_ptr<QLSimpleWebRequest> web;
  {
    std::lock_guard lock(mutex_);
    if (auto found = requestsToWebRequests_.find(request.get());
        found != requestsToWebRequests_.end()) {
      web = found->second;
    }
  }
  if (web) web->cancel();
}

void QLHTTPServerRequestClient::completed(const QLTransportRequestPtr& request,
                                          QLSimpleWebRequest& web) {
  QLRequestCallback callback;
  QLObjectPtr response;
  {
    std::lock_guard lock(mutex_);
    requestsToWebRequests_.erase(request.get());
    if (auto found = requestCallbacks_.find(request.get()); found != requestCallbacks_.end()) {
      callback = std::move(found->second.second);
      requestCallbacks_.erase(found);
    }
  }
  if (web.isCancelled()) {
    logger()->debug("Request cancelled: " + request->path());
    response = std::make_shared<QLErrorResponse>(kQLCancelledErrorName,
                                                 kQLCancelledErrorDescription, false);
  } else if (const auto& error = web.error()) {
    logger()->info("Error from request: (" + error->localizedDescription + ")");
    auto failed = std::make_shared<QLErrorResponse>(*error, false);
    response = failed;
  } else {
    const std::string& data = web.responseData();
    observers_.notifyObservers([&](auto& o) { o.requestClientDidReceiveData(*this, data); });
    if (data.empty()) {
      response = std::make_shared<QLErrorResponse>(kQLEmptyResponseErrorName,
                                                   kQLEmptyResponseErrorDescription, false);
    } else {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
      auto object = serializer_->objectFromData(std::span(bytes, data.size()));
      if (!object) {
        response = std::make_shared<QLErrorResponse>(object.error(), true);
      } else if (auto decoded = objectOf(*object)) {
        response = std::move(decoded);
      } else {
        response = std::make_shared<QLErrorResponse>(
            Error{"QLUnexpectedResponseException", 0, "The reply holds no object"}, true);
      }
    }
  }
  observers_.notifyObservers([&](auto& o) { o.requestClientDidReceiveResponse(*this, response); });
  if (callback) callback(request, response);
}

}  // namespace zanthe
