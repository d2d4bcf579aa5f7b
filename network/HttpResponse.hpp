// HttpResponse: the status line and header fields of an HTTP answer (the body travels beside it).
//
//   if (response.statusCode == 204) ...;  response.header("Content-Type");
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "network/HttpRequest.hpp"

namespace zanthe {

struct HttpResponse {
  int statusCode = 0;
  // Of the final answer only (interim 1xx answers are not kept).
  HttpHeaderFields headers;

  std::optional<std::string> header(std::string_view name) const {
    return headerValue(headers, name);
  }

  bool operator==(const HttpResponse&) const = default;
};

}  // namespace zanthe
