#include "legacy/infrastructure/transport/QLSimpleWebRequest.hpp"

#include "core/context/EndpointUrl.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {

namespace {

const std::shared_ptr<Logger>& logger() {
  static const std::shared_ptr<Logger> instance = LogFactory::create("QLSimpleWebRequest");
  return instance;
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isPermanentRedirect(int status) {
  return status == 301 || status == 308;
}

}  // namespace

std::string QLLocalizedStringForStatusCode(int statusCode) {
  static const std::map<int, std::string> texts = {
      {400, "bad request"},
      {401, "unauthorized"},
      {402, "payment required"},
      {403, "forbidden"},
      {404, "not found"},
      {405, "method not allowed"},
      {406, "unacceptable"},
      {408, "request timed out"},
      {409, "conflict"},
      {410, "no longer exists"},
      {413, "request too large"},
      {415, "unsupported media type"},
      {429, "too many requests"},
      {500, "internal server error"},
      {501, "unimplemented"},
      {502, "bad gateway"},
      {503, "service unavailable"},
      {504, "gateway timed out"},
  };
  if (auto found = texts.find(statusCode); found != texts.end()) return found->second;
  if (statusCode >= 100 && statusCode < 200) return "informational";
  if (statusCode >= 200 && statusCode < 300) return "success";
  if (statusCode >= 300 && statusCode < 400) return "redirected";
  if (statusCode >= 400 && statusCode < 500) return "client error";
  if (statusCode >= 500 && statusCode < 600) return "server error";
  return "unknown status";
}

QLSimpleWebRequest::QLSimpleWebRequest(std::shared_ptr<HttpSession> session, HttpRequest request)
    : session_(std::move(session)), request_(std::move(request)) {}

std::shared_ptr<QLSimpleWebRequest> QLSimpleWebRequest::create(std::shared_ptr<HttpSession> session,
                                                               HttpRequest request) {
  return std::shared_ptr<QLSimpleWebRequest>(new QLSimpleWebRequest(
      session ? std::move(session) : HttpSession::shared(), std::move(request)));
}

std::shared_ptr<Executor> QLSimpleWebRequest::sharedRequestQueue() {
  static const std::shared_ptr<Executor> queue = SerialQueue::create("QLSimpleWebRequest");
  return queue;
}

void QLSimpleWebRequest::setCallbackQueue(std::shared_ptr<Executor> queue) {
  std::lock_guard lock(mutex_);
  callbackQueue_ = std::move(queue);
}

void QLSimpleWebRequest::setResponseHandler(ResponseHandler handler) {
  std::lock_guard lock(mutex_);
  responseHandler_ = std::move(handler);
}

void QLSimpleWebRequest::setRedirectionHandler(RedirectionHandler handler) {
  std::lock_guard lock(mutex_);
  redirectionHandler_ = std::move(handler);
}

void QLSimpleWebRequest::setUrl(Url url) {
  std::lock_guard lock(mutex_);
  request_.url = std::move(url);
}

void QLSimpleWebRequest::setPostData(std::string data) {
  std::lock_guard lock(mutex_);
  request_.body = std::move(data);
}

void QLSimpleWebRequest::setHttpMethod(std::string method) {
  std::lock_guard lock(mutex_);
  request_.method = std::move(method);
}

void QLSimpleWebRequest::setContentType(std::string contentType) {
  std::lock_guard lock(mutex_);
  request_.setHeader("Content-Type", std::move(contentType));
}

void QLSimpleWebRequest::setBackgroundTaskService(std::shared_ptr<BackgroundTaskService> service) {
  std::lock_guard lock(mutex_);
  backgroundTasks_ = std::move(service);
}

BackgroundTaskIdentifier QLSimpleWebRequest::backgroundTaskIdentifier() const {
  std::lock_guard lock(mutex_);
  return backgroundTaskIdentifier_;
}

HttpRequest QLSimpleWebRequest::urlRequest() const {
  std::lock_guard lock(mutex_);
  return request_;
}

bool QLSimpleWebRequest::isExecuting() const {
  std::lock_guard lock(mutex_);
  return state_ == State::executing;
}

bool QLSimpleWebRequest::isFinished() const {
  std::lock_guard lock(mutex_);
  return state_ == State::finished;
}

bool QLSimpleWebRequest::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void QLSimpleWebRequest::start() {
  HttpRequest request;
  std::shared_ptr<BackgroundTaskService> tasks;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::ready) return;
    state_ = State::executing;
    request = request_;
    if (!backgroundTasks_) backgroundTasks_ = BackgroundTaskService::shared();
    tasks = backgroundTasks_;
  }
  // Begun outside the lock: a service may run the expiration handler at once.
  std::weak_ptr<QLSimpleWebRequest> weak = weak_from_this();
  const BackgroundTaskIdentifier task = tasks->beginBackgroundTask([weak] {
    if (const auto self = weak.lock()) self->cancel();
  });
  bool finishedMeanwhile = false;
  {
    std::lock_guard lock(mutex_);
    backgroundTaskIdentifier_ = task;
    finishedMeanwhile = state_ == State::finished;
  }
  if (finishedMeanwhile) {
    endBackgroundTask();
    return;
  }
  send(std::move(request), 0);
}

void QLSimpleWebRequest::endBackgroundTask() {
  std::shared_ptr<BackgroundTaskService> tasks;
  BackgroundTaskIdentifier task = kBackgroundTaskInvalid;
  {
    std::lock_guard lock(mutex_);
    if (backgroundTaskEnded_ || backgroundTaskIdentifier_ == kBackgroundTaskInvalid) return;
    backgroundTaskEnded_ = true;
    task = backgroundTaskIdentifier_;
    tasks = backgroundTasks_;
  }
  tasks->endBackgroundTask(task);
}

void QLSimpleWebRequest::cancel() {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::finished || cancelled_) return;
    cancelled_ = true;
  }
  finish(Error{kErrorDomain, kCancelled, "cancelled"}, 0, {}, {});
}

void QLSimpleWebRequest::send(HttpRequest request, int redirects) {
  session_->dataTask(request, [self = shared_from_this(), request, redirects](HttpExchange e) {
    self->received(std::move(e), request, redirects);
  });
}

void QLSimpleWebRequest::received(HttpExchange exchange, const HttpRequest& sent, int redirects) {
  if (!exchange.response) {
    finish(exchange.error.value_or(Error{kErrorDomain, 0, "no response"}), 0, {}, {});
    return;
  }
  const HttpResponse& response = *exchange.response;
  const int status = response.statusCode;
  const auto location = response.header("Location");
  if (isRedirect(status) && location) {
    // Only to a secure URL (plain http only on loopback) of the same host.
    const auto target = redirectTargetOf(*location, sent.url);
    const auto refusal = target ? redirectRefusalReason(*target, sent.url)
                                : std::optional<std::string>("it names no address");
    if (refusal) {
      // Origins only: a path may carry a secret.
      logger()->warn("Refused the redirect of " + originOf(sent.url) + " to " +
                     (target ? originOf(*target) : std::string("an unreadable address")) + ": " +
                     *refusal);
      finish(Error{kErrorDomain, kRedirectRefused,
                   "The server redirected the request to an address that is not trusted"},
             status, {}, response.headers);
      return;
    }
    if (redirects >= kMaxRedirects) {
      finish(Error{kErrorDomain, kTooManyRedirects, "too many redirects"}, status, {},
             response.headers);
      return;
    }
    HttpRequest next = sent;
    next.url = *target;
    RedirectionHandler moved;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_ || state_ == State::finished) return;
      if (isPermanentRedirect(status)) {
        moved = redirectionHandler_;
        request_.url = *target;
      }
    }
    if (isPermanentRedirect(status)) {
      logger()->info("The server moved " + sent.url.toString() + " for good to " +
                     target->toString());
      if (moved) moved(*target);
    }
    send(std::move(next), redirects + 1);
    return;
  }
  std::optional<Error> error = exchange.error;
  if (status < 200 || status > 299) {
    error = Error{kStatusErrorDomain, status, QLLocalizedStringForStatusCode(status)};
  }
  finish(std::move(error), status, exchange.body.value_or(""), response.headers);
}

bool QLSimpleWebRequest::finish(std::optional<Error> error, int status, std::string data,
                                HttpHeaderFields headers) {
  std::shared_ptr<Executor> queue;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::finished) return false;
    // An answer that comes after a cancellation is dropped.
    if (cancelled_ && !(error && error->domain == kErrorDomain && error->code == kCancelled)) {
      return false;
    }
    state_ = State::finished;
    error_ = std::move(error);
    statusCode_ = status;
    responseData_ = std::move(data);
    responseHeader_ = std::move(headers);
    queue = callbackQueue_ ? callbackQueue_ : sharedRequestQueue();
  }
  endBackgroundTask();
  queue->async([self = shared_from_this()] {
    ResponseHandler handler;
    {
      std::lock_guard lock(self->mutex_);
      handler = std::move(self->responseHandler_);
      self->redirectionHandler_ = nullptr;
    }
    if (handler) handler(*self);
  });
  return true;
}

std::shared_ptr<QLSimpleWebRequest> QLSimpleWebRequest::enqueueGetRequestToURL(
    const Url& url, ResponseHandler handler, std::shared_ptr<Executor> callbackQueue) {
  auto request = create(nullptr, HttpRequest{url, "GET"});
  request->setResponseHandler(std::move(handler));
  request->setCallbackQueue(std::move(callbackQueue));
  request->start();
  return request;
}

std::shared_ptr<QLSimpleWebRequest> QLSimpleWebRequest::enqueuePostRequestToURL(
    const Url& url, std::string postData, std::string postContentType, ResponseHandler handler,
    std::shared_ptr<Executor> callbackQueue, RedirectionHandler redirectionObserver) {
  auto request = create(nullptr, HttpRequest{url, "POST"});
  request->setPostData(std::move(postData));
  request->setContentType(std::move(postContentType));
  request->setResponseHandler(std::move(handler));
  request->setRedirectionHandler(std::move(redirectionObserver));
  request->setCallbackQueue(std::move(callbackQueue));
  request->start();
  return request;
}

Promise<std::string> QLSimpleWebRequest::postRequestToURL(const Url& url,
                                                          std::string postContentType,
                                                          std::string data,
                                                          std::shared_ptr<Executor> callbackQueue) {
  auto [promise, resolver] = Promise<std::string>::pending();
  enqueuePostRequestToURL(
      url, std::move(data), std::move(postContentType),
      [resolver](QLSimpleWebRequest& request) {
        if (request.error()) {
          resolver.reject(*request.error());
        } else {
          resolver.fulfill(request.responseData());
        }
      },
      std::move(callbackQueue));
  return promise;
}

}  // namespace zanthe
