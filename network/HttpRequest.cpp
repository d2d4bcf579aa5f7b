#include "network/HttpRequest.hpp"

#include <algorithm>
#include <cctype>

#include "core/logging/LogFactory.hpp"

namespace zanthe {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A value that could end the field early on the wire and start a field or body of its own.
bool breaksTheFieldLine(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> headerValue(const HttpHeaderFields& fields, std::string_view name) {
  for (const auto& [field, value] : fields) {
    if (sameName(field, name)) return value;
  }
  return std::nullopt;
}

void HttpRequest::setHeader(std::string_view name, std::optional<std::string> value) {
  if (value && breaksTheFieldLine(*value)) {
    // The value is left out of the line: it may come from a server, or be a secret.
    static const std::shared_ptr<Logger> logger = LogFactory::create(kLoggerScope);
    logger->warn(std::string("The header field ") + std::string(name) +
                 " is not sent: its value holds a carriage return, line feed or NUL");
    value.reset();
  }
  bool placed = false;
  HttpHeaderFields kept;
  kept.reserve(headers.size() + 1);
  for (auto& field : headers) {
    if (!sameName(field.first, name)) {
      kept.push_back(std::move(field));
    } else if (value && !placed) {
      kept.emplace_back(std::string(name), *value);
      placed = true;
    }
  }
  if (value && !placed) kept.emplace_back(std::string(name), std::move(*value));
  headers = std::move(kept);
}

}  // namespace zanthe
