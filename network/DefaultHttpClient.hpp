// DefaultHttpClient: the HttpClient of the framework. It stamps every request with the identity
// header fields, runs it once on its HttpSession and classifies the answer.
//
//   DefaultHttpClient client;  // the shared session and the shared context
//   client.perform(request, [](HttpClientResult result) { ... });
//
// Header fields, set in this order, each replacing a field of the same name and removed when its
// value is absent: "Content-Type" "application/json" (every method), "ql-application-id",
// "ql-device-id" (the installation reference in lower case), "ql-sdk-version", "ql-sdk-build",
// read from the shared context afresh for each request.
//
// Outcome: a transport error is a failure with that error, an answer with neither body nor error
// the failure HttpClientError::noData; a non-HTTP answer the
// failure "Non HTTP Response!"; 200-299 a success with the body; any other status the status error
// (domain kStatusErrorDomain, code 400, "Access Denied: Error <status>"), its body dropped and
// the real status kept beside the error.
// Refusals alone are logged, at warn level under kLoggerScope: a redirect (never followed) with
// the status text above, the origins it led from and to and why it is refused; a plain-http
// request the session refused, with its origin and why. Stateless apart from the session it holds; safe from any thread.
#pragma once

#include <memory>

#include "network/HttpClient.hpp"
#include "network/HttpSession.hpp"

namespace zanthe {

class DefaultHttpClient final : public HttpClient {
 public:
  static constexpr const char* kLoggerScope = "HttpClient";
  static constexpr const char* kStatusErrorDomain = "com.qlzanthe.sdk";
  static constexpr int kStatusErrorCode = 400;
  static constexpr const char* kStatusErrorPrefix = "Access Denied: Error ";
  static constexpr const char* kNonHttpResponse = "Non HTTP Response!";
  static constexpr const char* kContentTypeField = "Content-Type";
  static constexpr const char* kJsonContentType = "application/json";
  static constexpr const char* kApplicationIdField = "ql-application-id";
  static constexpr const char* kDeviceIdField = "ql-device-id";
  static constexpr const char* kSdkVersionField = "ql-sdk-version";
  static constexpr const char* kSdkBuildField = "ql-sdk-build";

  explicit DefaultHttpClient(std::shared_ptr<HttpSession> session = HttpSession::shared());

  void perform(const HttpRequest& request,
               std::function<void(HttpClientResult)> completion) override;

  // The request as it goes out: `request` with the identity fields set.
  static HttpRequest stamped(HttpRequest request);
  // The outcome of a completed exchange.
  static HttpClientResult classify(HttpExchange exchange);

 private:
  const std::shared_ptr<HttpSession> session_;
};

}  // namespace zanthe
