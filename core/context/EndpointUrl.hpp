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
#include <optional>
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

// "scheme://host[:port]" of `url`.
std::string originOf(const Url& url);
// The Location field of a redirect made absolute against the URL that was asked for; nothing when
// it names no address.
std::optional<Url> redirectTargetOf(const std::string& location, const Url& from);

// `url` as a log line may show it: scheme, host, port and path, without user information, query
// or fragment, and with every occurrence of `apiKey` (when given) replaced by "<api-key>".
std::string redactedAddress(const Url& url, std::string_view apiKey = {});

// Why a redirect from `from` to `target` may not be followed ("it leads to plain http", "it leads
// to another host"), or nothing when it may.
std::optional<std::string> redirectRefusalReason(const Url& target, const Url& from);

}  // namespace zanthe
