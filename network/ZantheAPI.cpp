#include "network/ZantheAPI.hpp"

#include "core/context/ZantheSDKContext.hpp"

namespace zanthe {

ZantheAPI::ZantheAPI(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}

std::shared_ptr<ZantheAPI> ZantheAPI::shared() {
  static const auto api = std::make_shared<ZantheAPI>(std::make_shared<DefaultHttpClient>());
  return api;
}

Promise<TelemetryResponse> ZantheAPI::sendTelemetryEnvelope(const json::Value& envelope) const {
  return post<TelemetryResponse>(ZantheSDKContext::shared()->configuration().telemetryEndpoint,
                                 envelope);
}

Promise<Page> ZantheAPI::fetchPage(const PageRequest& request, const Url& pageUrl) {
  json::Value body;
  try {
    body = request.encode();
  } catch (...) {
    return Promise<Page>::rejected(std::current_exception());
  }
  return post<Page>(pageUrl, body);
}

Promise<GlobalConfigUrl> ZantheAPI::fetchZantheAPIUrlForAPIKey(std::string_view apiKey) const {
  auto address = GlobalConfigUrl::documentUrl(ZantheSDKContext::shared()->globalUrl(), apiKey);
  if (!address) {
    return Promise<GlobalConfigUrl>::rejected(Error{"GlobalConfigAddressError",
                                                    static_cast<int>(address.error().kind),
                                                    address.error().message});
  }
  return fetch<GlobalConfigUrl>(HttpRequest{*address, "GET"});
}

}  // namespace zanthe
