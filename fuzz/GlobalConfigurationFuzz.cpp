// The global configuration record as the lookup decodes it, and the URLs taken from it.
// Properties: a record decodes or fails with a decoding error (nothing else escapes); the product
// and notification URLs of a decoded record are usable URLs or refused; the record's logged form
// never holds its API key.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "core/context/GlobalConfigUrl.hpp"
#include "fuzz/FuzzCheck.hpp"
#include "platform/Json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = json::decode<GlobalConfigUrl>(text);
  if (!record) {
    (void)record.error().description();
    return 0;
  }
  for (const auto& url : {record->productApiUrl(), record->notificationApiUrl()}) {
    if (url) fuzz::check(!url->toString().empty(), "a usable URL has a text");
  }
  // A key of letters and digits cannot be formed again around the stand-in "<api-key>".
  const bool plainKey = record->apiKey.size() >= 4 &&
                        std::all_of(record->apiKey.begin(), record->apiKey.end(), [](char c) {
                          return std::isalnum(static_cast<unsigned char>(c)) != 0;
                        });
  if (plainKey) {
    const std::string logged = GlobalConfigUrl::redacted(
        "key " + record->apiKey + " in " + record->zantheAPIUrl, record->apiKey);
    fuzz::check(logged.find(record->apiKey) == std::string::npos, "no API key in a log text");
  }
  return 0;
}
