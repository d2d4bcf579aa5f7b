#include "network/DefaultHttpClient.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "core/context/EndpointUrl.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "network/HttpClientError.hpp"

namespace zanthe {

namespace {

std::string lowerCase(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A request the session refused to send, or a redirect (never followed here): the log says where
// it was to go and why that is refused, with origins only (a path may carry the API key).
void logRefusal(const Url& from, const HttpExchange& exchange) {
  static const std::shared_ptr<Logger> logger = LogFactory::create(DefaultHttpClient::kLoggerScope);
  if (exchange.error) {
    if (exchange.error->domain == HttpSession::kErrorDomain &&
        exchange.error->code == HttpSession::kRefusedPlainHttp) {
      logger->warn("Refused the request to " + originOf(from) +
                   ": plain http is refused for a host that is not a loopback host");
    }
    return;
  }
  if (!exchange.response) return;
  const int status = exchange.response->statusCode;
  const auto location = exchange.response->header("Location");
  if (status < 300 || status > 399 || !location) return;
  const auto target = redirectTargetOf(*location, from);
  const auto reason = target ? redirectRefusalReason(*target, from) : std::nullopt;
  logger->warn(DefaultHttpClient::kStatusErrorPrefix + std::to_string(status) +
               ": refused the redirect of " + originOf(from) + " to " +
               (target ? originOf(*target) : std::string("an unreadable address")) + ": " +
               reason.value_or("redirects are not followed"));
}

}  // namespace

DefaultHttpClient::DefaultHttpClient(std::shared_ptr<HttpSession> session)
    : session_(std::move(session)) {}

HttpRequest DefaultHttpClient::stamped(HttpRequest request) {
  request.setHeader(kContentTypeField, std::string(kJsonContentType));
  request.setHeader(kApplicationIdField, ZantheSDKContext::shared()->applicationId());
  request.setHeader(kDeviceIdField, lowerCase(ZantheSDKContext::shared()->installRef().toString()));
  request.setHeader(kSdkVersionField, ZantheSDKContext::shared()->sdkVersion());
  request.setHeader(kSdkBuildField, ZantheSDKContext::shared()->sdkBuild());
  return request;
}

HttpClientResult DefaultHttpClient::classify(HttpExchange exchange) {
  if (exchange.error) return HttpClientFailure{std::move(*exchange.error)};
  if (!exchange.body) {
    return HttpClientFailure{toError(HttpClientError::noData)};
  }
  if (!exchange.response) return HttpClientFailure{Error{kStatusErrorDomain, 0, kNonHttpResponse}};
  const int status = exchange.response->statusCode;
  if (status >= 200 && status <= 299) {
    return HttpClientSuccess{std::move(*exchange.response), std::move(exchange.body)};
  }
  return HttpClientFailure{
      Error{kStatusErrorDomain, kStatusErrorCode, kStatusErrorPrefix + std::to_string(status)},
      status};
}

void DefaultHttpClient::perform(const HttpRequest& request,
                                std::function<void(HttpClientResult)> completion) {
  session_->dataTask(stamped(request), [completion = std::move(completion),
                                        from = request.url](HttpExchange exchange) {
    logRefusal(from, exchange);
    completion(classify(std::move(exchange)));
  });
}

}  // namespace zanthe
