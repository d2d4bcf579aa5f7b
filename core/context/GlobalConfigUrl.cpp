#include "core/context/GlobalConfigUrl.hpp"

#include <algorithm>

namespace zanthe {
namespace {

bool isApiKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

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
  if (apiKey.empty() || !std::all_of(apiKey.begin(), apiKey.end(), isApiKeyCharacter)) {
    return std::unexpected(GlobalConfigAddressError{
        GlobalConfigAddressErrorKind::invalidApiKey,
        "The API key is empty or holds a character other than A-Z, a-z, 0-9, '.', '_' and '-'."});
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
  for (std::size_t at = text.find(apiKey); at != std::string::npos;
       at = text.find(apiKey, at + std::char_traits<char>::length(kRedactedApiKey))) {
    text.replace(at, apiKey.size(), kRedactedApiKey);
  }
  return text;
}

}  // namespace zanthe
