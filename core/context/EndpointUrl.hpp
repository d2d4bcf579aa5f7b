// Endpoint URL check: every backend address the framework takes from outside (the global
// configuration record, the device configuration, the stored SDK configuration) must be an
// absolute https URL with a host. Plain http is accepted only for loopback hosts, so that a local
// test backend can stand in.
//
//   auto url = validatedEndpointUrl(record.notificationUrl);
//   if (!url) logger->warn(url.error().message);
//
// Error messages never contain the checked text (it may carry a secret such as an API key).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/Url.hpp"

namespace zanthe {

enum class EndpointUrlErrorKind { notAUrl, insecureScheme, missingHost };

struct EndpointUrlError {
  EndpointUrlErrorKind kind = EndpointUrlErrorKind::notAUrl;
  std::string message;

  bool operator==(const EndpointUrlError&) const = default;
};

std::expected<Url, EndpointUrlError> validatedEndpointUrl(std::string_view text);
// The same check for a URL already parsed.
std::expected<Url, EndpointUrlError> validatedEndpointUrl(const Url& url);

}  // namespace zanthe
