// HttpClientResult: the outcome of one HttpClient request: success (a 2xx response and its body)
// or failure (an error).
//
//   if (auto* ok = std::get_if<HttpClientSuccess>(&result)) use(ok->response, ok->body);
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "network/HttpResponse.hpp"
#include "platform/Error.hpp"

namespace zanthe {

struct HttpClientSuccess {
  HttpResponse response;
  // The default client always gives a body (zero bytes when empty); another client may not.
  std::optional<std::string> body;
};

struct HttpClientFailure {
  Error error;
  // The status of the answer when the failure is an HTTP answer outside 200-299: callers that
  // must tell statuses apart read it here, the error gives them all one code.
  std::optional<int> statusCode = std::nullopt;
};

using HttpClientResult = std::variant<HttpClientSuccess, HttpClientFailure>;

}  // namespace zanthe
