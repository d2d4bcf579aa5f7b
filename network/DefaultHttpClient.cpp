#include "network/DefaultHttpClient.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "core/context/ZantheSDKContext.hpp"
#include "network/HttpClientError.hpp"

namespace zanthe {

namespace {

std::string lowerCase(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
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
  session_->dataTask(stamped(request), [completion = std::move(completion)](HttpExchange exchange) {
    completion(classify(std::move(exchange)));
  });
}

}  // namespace zanthe
