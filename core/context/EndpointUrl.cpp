#include "core/context/EndpointUrl.hpp"

#include <algorithm>
#include <cctype>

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

}  // namespace zanthe
