#include "core/context/EndpointUrl.hpp"

#include "core/context/GlobalConfigUrl.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zanthe {
namespace {

std::string lowerCased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

}  // namespace

std::expected<Url, EndpointUrlError> validatedEndpointUrl(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) {
    return std::unexpected(
        EndpointUrlError{EndpointUrlErrorKind::notAUrl, "The endpoint is not a valid URL."});
  }
  return validatedEndpointUrl(*url);
}

std::expected<Url, EndpointUrlError> validatedEndpointUrl(const Url& url) {
  if (url.host().empty()) {
    return std::unexpected(
        EndpointUrlError{EndpointUrlErrorKind::missingHost, "The endpoint URL has no host."});
  }
  const std::string scheme = lowerCased(url.scheme());
  if (scheme == "https" || (scheme == "http" && url.isLoopbackHost())) return url;
  return std::unexpected(EndpointUrlError{
      EndpointUrlErrorKind::insecureScheme,
      "The endpoint URL must use https (plain http only for a loopback host), not \"" + scheme +
          "\"."});
}

std::string originOf(const Url& url) {
  std::string text = url.scheme();
  text.append("://").append(url.host());
  if (url.port()) text.append(":").append(std::to_string(*url.port()));
  return text;
}

std::optional<Url> redirectTargetOf(const std::string& location, const Url& from) {
  if (location.starts_with("/") && !location.starts_with("//")) {
    return Url::parse(originOf(from) + location);
  }
  auto target = Url::parse(location);
  if (!target || !target->hasAuthority()) return std::nullopt;
  return target;
}

std::string redactedAddress(const Url& url, std::string_view apiKey) {
  std::string text = originOf(url) + url.path();
  return GlobalConfigUrl::redacted(std::move(text), apiKey);
}

std::optional<std::string> redirectRefusalReason(const Url& target, const Url& from) {
  if (!validatedEndpointUrl(target)) {
    return lowerCased(target.scheme()) == "http" ? "it leads to plain http"
                                                 : "it leads to an address that is not https";
  }
  if (lowerCased(target.host()) != lowerCased(from.host())) return "it leads to another host";
  return std::nullopt;
}

}  // namespace zanthe
