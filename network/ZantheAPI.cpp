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

Promise<TelemetryAnswer> ZantheAPI::postTelemetryEnvelope(const json::Value& envelope,
                                                          const Url& endpoint) const {
  HttpRequest request{endpoint, "POST"};
  try {
    request.body = json::encodeText(envelope);
  } catch (...) {
    return Promise<TelemetryAnswer>::rejected(std::current_exception());
  }
  auto [promise, resolver] = Promise<TelemetryAnswer>::pending();
  client_->perform(request, [resolver](HttpClientResult result) {
    if (auto* failure = std::get_if<HttpClientFailure>(&result)) {
      if (failure->statusCode) {
        resolver.fulfill(TelemetryAnswer{*failure->statusCode, std::nullopt});
      } else {
        resolver.reject(failure->error);
      }
      return;
    }
    auto& success = std::get<HttpClientSuccess>(result);
    TelemetryAnswer answer{success.response.statusCode, std::nullopt};
    if (success.body) {
      if (auto reply = json::decode<TelemetryResponse>(*success.body)) answer.reply = *reply;
    }
    resolver.fulfill(std::move(answer));
  });
  return promise;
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
