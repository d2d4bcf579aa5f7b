// HttpRequest: one HTTP request as the framework builds it (URL, method, header fields, body,
// time-out), a plain value that is copied freely.
//
//   HttpRequest request{url, "POST"};
//   request.setHeader("Content-Type", "application/json");  request.body = text;
//
// Header names compare case-insensitively; their order of first setting is kept on the wire.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Url.hpp"

namespace zanthe {

using HttpHeaderFields = std::vector<std::pair<std::string, std::string>>;

// The value of the field `name` among `fields`, matched case-insensitively.
std::optional<std::string> headerValue(const HttpHeaderFields& fields, std::string_view name);

struct HttpRequest {
  static constexpr double kDefaultTimeoutSeconds = 60.0;
  static constexpr const char* kLoggerScope = "HttpRequest";

  Url url;
  std::string method = "GET";
  HttpHeaderFields headers;
  std::string body;
  // The whole exchange must end within this many seconds.
  double timeoutSeconds = kDefaultTimeoutSeconds;

  // Replaces every field named `name` with one holding `value`, in the place of the first; with
  // no value, removes them all. A value holding CR, LF or NUL counts as no value (and a line
  // says so): it would split the field on the wire.
  void setHeader(std::string_view name, std::optional<std::string> value);
  std::optional<std::string> header(std::string_view name) const {
    return headerValue(headers, name);
  }

  bool operator==(const HttpRequest&) const = default;
};

}  // namespace zanthe
