// GlobalConfigUrl: the global configuration record, the small JSON document the global
// configuration endpoint answers for an API key. It names the product API and the event
// (notification) API of the application.
//
//   auto record = json::decode<GlobalConfigUrl>(body);            // keys required as below
//   auto address = GlobalConfigUrl::documentUrl(globalUrl, apiKey);  // <globalUrl>/<key>.json
//
// The record holds the URL texts as they stand; `productApiUrl` and `notificationApiUrl` check
// them (absolute https with a host) when the caller turns them into addresses.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/context/EndpointUrl.hpp"
#include "platform/Json.hpp"
#include "platform/Url.hpp"

namespace zanthe {

enum class GlobalConfigAddressErrorKind { invalidApiKey, invalidGlobalUrl };

struct GlobalConfigAddressError {
  GlobalConfigAddressErrorKind kind = GlobalConfigAddressErrorKind::invalidApiKey;
  // Never contains the API key.
  std::string message;

  bool operator==(const GlobalConfigAddressError&) const = default;
};

struct GlobalConfigUrl {
  static constexpr const char* kApiKeyKey = "apiKey";
  static constexpr const char* kProjectIdKey = "projectId";
  static constexpr const char* kZantheApiUrlKey = "zantheApiUrl";
  static constexpr const char* kNotificationUrlKey = "notificationUrl";
  // Suffix of the document's name after the API key.
  static constexpr const char* kJsonFileExtension = ".json";
  // What stands in for the API key in texts meant for logs.
  static constexpr const char* kRedactedApiKey = "<api-key>";

  std::string apiKey;
  std::optional<std::string> projectId;  // absent or null in the document: none
  std::string zantheAPIUrl;
  std::string notificationUrl;

  // Reads "apiKey", "projectId", "zantheApiUrl", "notificationUrl" in that order; other keys are
  // ignored.
  static GlobalConfigUrl decode(const json::Decoder& decoder);

  std::expected<Url, EndpointUrlError> productApiUrl() const;
  std::expected<Url, EndpointUrlError> notificationApiUrl() const;

  // The address of the document for `apiKey`: the global URL's path with its trailing slashes
  // removed, one "/", then the key and ".json" as one percent-encoded path segment (every byte
  // but letters, digits and "-._~" encoded, so "/", "?" or ".." in a key stay inside the
  // segment). Only an empty key is refused; the global URL must pass the endpoint check.
  static std::expected<Url, GlobalConfigAddressError> documentUrl(std::string_view globalUrl,
                                                                  std::string_view apiKey);

  // `text` with every occurrence of the API key, as it is and percent-encoded, replaced, for log
  // lines and error texts.
  static std::string redacted(std::string text, std::string_view apiKey);

  bool operator==(const GlobalConfigUrl&) const = default;
};

}  // namespace zanthe
