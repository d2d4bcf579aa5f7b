#include "network/HttpRequest.hpp"

#include <algorithm>
#include <cctype>

namespace zanthe {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::optional<std::string> headerValue(const HttpHeaderFields& fields, std::string_view name) {
  for (const auto& [field, value] : fields) {
    if (sameName(field, name)) return value;
  }
  return std::nullopt;
}

void HttpRequest::setHeader(std::string_view name, std::optional<std::string> value) {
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
