// QLSimpleWebRequest: one HTTP exchange of the older transport over an HttpSession, finished on
// its callback queue. Redirects are handled here, since the session follows none: a redirect to
// a URL that is not https (http only for a loopback host) or to another host is refused with
// kRedirectRefused and not followed, so the request (and its identity header fields) never
// reaches that server; 301 and 308 within the host are reported to the redirection handler and
// followed; 302, 303 and 307 are followed for this request only. The method and body are kept.
//
//   auto web = QLSimpleWebRequest::create(session, HttpRequest{url, "POST"});
//   web->setResponseHandler([](QLSimpleWebRequest& r) { ... r.responseData() ... r.error() ... });
//   web->start();
//
// The handler runs exactly once: with the answer, with the transport's own error when no answer
// came (time-out, TLS failure), with a status error (code = status) outside 200 to 299, or, after
// `cancel`, with a "cancelled" error; an answer arriving after `cancel` is dropped.
// `start` asks the background-task service for time to finish and ends that task when the request
// finishes; should the time run out first, the request is cancelled (so the handler gets the
// "cancelled" error). The exchange runs also when no time is granted.
// Threads: every member may be called from any thread; one mutex guards the state.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "network/HttpRequest.hpp"
#include "network/HttpSession.hpp"
#include "platform/BackgroundTasks.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/Promise.hpp"
#include "platform/Url.hpp"

namespace zanthe {

class QLSimpleWebRequest : public std::enable_shared_from_this<QLSimpleWebRequest> {
 public:
  static constexpr const char* kStatusErrorDomain = "NSNetServicesErrorDomain";
  static constexpr const char* kErrorDomain = "QLSimpleWebRequest";
  static constexpr int kRedirectRefused = 1;
  static constexpr int kTooManyRedirects = 2;
  static constexpr int kCancelled = 3;
  static constexpr int kMaxRedirects = 5;

  using ResponseHandler = std::function<void(QLSimpleWebRequest&)>;
  // The URL this request moved to for good (301, 308).
  using RedirectionHandler = std::function<void(const Url& movedTo)>;

  static std::shared_ptr<QLSimpleWebRequest> create(std::shared_ptr<HttpSession> session,
                                                    HttpRequest request);

  // The queue of `sharedRequestQueue` unless set.
  void setCallbackQueue(std::shared_ptr<Executor> queue);
  void setResponseHandler(ResponseHandler handler);
  void setRedirectionHandler(RedirectionHandler handler);
  void setUrl(Url url);
  void setPostData(std::string data);
  void setHttpMethod(std::string method);
  void setContentType(std::string contentType);
  // The service `start` asks for background time; BackgroundTaskService::shared() unless set.
  void setBackgroundTaskService(std::shared_ptr<BackgroundTaskService> service);
  HttpRequest urlRequest() const;

  void start();
  void cancel();

  bool isExecuting() const;
  bool isFinished() const;
  bool isCancelled() const;
  // Valid once finished.
  const std::string& responseData() const { return responseData_; }
  const std::optional<Error>& error() const { return error_; }
  const HttpHeaderFields& responseHeader() const { return responseHeader_; }
  int statusCode() const { return statusCode_; }
  // The task begun by `start`; kBackgroundTaskInvalid before, and when no time was granted.
  BackgroundTaskIdentifier backgroundTaskIdentifier() const;

  // The one queue on which requests without a queue of their own finish; made on first use.
  static std::shared_ptr<Executor> sharedRequestQueue();

  // One-call forms over the shared session.
  static std::shared_ptr<QLSimpleWebRequest> enqueueGetRequestToURL(
      const Url& url, ResponseHandler handler, std::shared_ptr<Executor> callbackQueue = nullptr);
  static std::shared_ptr<QLSimpleWebRequest> enqueuePostRequestToURL(
      const Url& url, std::string postData, std::string postContentType, ResponseHandler handler,
      std::shared_ptr<Executor> callbackQueue = nullptr,
      RedirectionHandler redirectionObserver = nullptr);
  // The POST as a deferred result, started at once: fulfilled with the response data, or
  // rejected with the request's error (an Error, thrown as ErrorException), status errors
  // included.
  static Promise<std::string> postRequestToURL(const Url& url, std::string postContentType,
                                               std::string data,
                                               std::shared_ptr<Executor> callbackQueue = nullptr);

 private:
  enum class State { ready, executing, finished };

  QLSimpleWebRequest(std::shared_ptr<HttpSession> session, HttpRequest request);
  void send(HttpRequest request, int redirects);
  void received(HttpExchange exchange, const HttpRequest& sent, int redirects);
  // Ends the request once; false when it had already ended.
  bool finish(std::optional<Error> error, int status, std::string data, HttpHeaderFields headers);
  // Ends the task `start` began, once.
  void endBackgroundTask();

  const std::shared_ptr<HttpSession> session_;
  mutable std::mutex mutex_;  // guards everything below
  HttpRequest request_;
  std::shared_ptr<Executor> callbackQueue_;
  ResponseHandler responseHandler_;
  RedirectionHandler redirectionHandler_;
  State state_ = State::ready;
  bool cancelled_ = false;
  std::shared_ptr<BackgroundTaskService> backgroundTasks_;
  BackgroundTaskIdentifier backgroundTaskIdentifier_ = kBackgroundTaskInvalid;
  bool backgroundTaskEnded_ = false;
  // Written once, before the handler runs, and read only after it.
  std::string responseData_;
  std::optional<Error> error_;
  HttpHeaderFields responseHeader_;
  int statusCode_ = 0;
};

// The text of an HTTP status code, e.g. 404 "not found".
std::string QLLocalizedStringForStatusCode(int statusCode);

}  // namespace zanthe
