#include "core/context/GlobalConfigUrl.hpp"

namespace zanthe {
GlobalConfigUrl GlobalConfigUrl::decode(const json::Decoder& decoder) {
  auto keyed = decoder.keyed();
  GlobalConfigUrl record;
  record.apiKey = keyed.decode<std::string>(kApiKeyKey);
  record.projectId = keyed.decodeIfPresent<std::string>(kProjectIdKey);
  record.zantheAPIUrl = keyed.decode<std::string>(kZantheApiUrlKey);
  record.notificationUrl = keyed.decode<std::string>(kNotificationUrlKey);
  return record;
}

std::expected<Url, EndpointUrlError> GlobalConfigUrl::productApiUrl() const {
  return validatedEndpointUrl(zantheAPIUrl);
}

std::expected<Url, EndpointUrlError> GlobalConfigUrl::notificationApiUrl() const {
  return validatedEndpointUrl(notificationUrl);
}

std::expected<Url, GlobalConfigAddressError> GlobalConfigUrl::documentUrl(
    std::string_view globalUrl, std::string_view apiKey) {
  if (apiKey.empty()) {
    return std::unexpected(
        GlobalConfigAddressError{GlobalConfigAddressErrorKind::invalidApiKey, "The API key is empty."});
  }
  auto base = validatedEndpointUrl(globalUrl);
  if (!base) {
    return std::unexpected(GlobalConfigAddressError{
        GlobalConfigAddressErrorKind::invalidGlobalUrl,
        "The global configuration URL is not usable: " + base.error().message});
  }
  if (base->query() || base->fragment()) {
    return std::unexpected(
        GlobalConfigAddressError{GlobalConfigAddressErrorKind::invalidGlobalUrl,
                                 "The global configuration URL has a query or a fragment."});
  }
  // Exactly one "/" between the base path and the document name, whatever the base ends with.
  std::string text = base->toString();
  while (!text.empty() && text.back() == '/') text.pop_back();
  auto trimmed = Url::parse(text);
  if (!trimmed) {
    return std::unexpected(GlobalConfigAddressError{GlobalConfigAddressErrorKind::invalidGlobalUrl,
                                                    "The global configuration URL is not usable."});
  }
  return trimmed->appendingPathSegment(std::string(apiKey) + kJsonFileExtension);
}

std::string GlobalConfigUrl::redacted(std::string text, std::string_view apiKey) {
  if (apiKey.empty()) return text;
  const auto replaceAll = [&text](std::string_view key) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + std::char_traits<char>::length(kRedactedApiKey))) {
      text.replace(at, key.size(), kRedactedApiKey);
    }
  };
  // The address carries the key percent-encoded; a text may quote either form.
  replaceAll(Url::percentEncode(apiKey));
  replaceAll(apiKey);
  return text;
}

}  // namespace zanthe
