// ZantheAPI: builds, sends and decodes the framework's JSON requests to its backend (the event
// API has a client of its own): the generic `fetch`, the telemetry upload, the page download and
// the global configuration lookup.
//
//   ZantheAPI::shared()->fetchPage(request, pageUrl).then([](const Page& page) { ... });
//
// Every operation returns at once with a promise and never logs. Rejections: an encoding error
// (nothing sent), the transport error, the status error of DefaultHttpClient (code 400, "Access
// Denied: Error <status>"), HttpClientError::noData for a success without a body, or a
// json::DecodingException for a body that is not the expected record (an empty body included).
// The promise settles on the HTTP session's callback thread; callers attach their continuation
// where they want it. Safe from any thread; the client is fixed at construction.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/context/GlobalConfigUrl.hpp"
#include "network/DefaultHttpClient.hpp"
#include "network/HttpClient.hpp"
#include "network/HttpClientError.hpp"
#include "network/TelemetryResponse.hpp"
#include "platform/Json.hpp"
#include "platform/Promise.hpp"
#include "zones/pagination/PageFetcher.hpp"

namespace zanthe {

class ZantheAPI final : public PageFetcher {
 public:
  static constexpr const char* kJsonFileExtension = ".json";

  explicit ZantheAPI(std::shared_ptr<HttpClient> client);

  // The process-wide facade over a DefaultHttpClient on the shared session; made on first use.
  static std::shared_ptr<ZantheAPI> shared();

  const std::shared_ptr<HttpClient>& httpClient() const { return client_; }

  // Sends `request` and decodes the 2xx body as T (which json::decode can read).
  template <class T>
  Promise<T> fetch(HttpRequest request) const;

  // POSTs the encoded telemetry envelope to the running configuration's telemetry endpoint,
  // read afresh at each call.
  Promise<TelemetryResponse> sendTelemetryEnvelope(const json::Value& envelope) const;
  // POSTs the encoded telemetry envelope to `endpoint` and fulfils with every HTTP answer,
  // whatever its status, so that the caller can tell apart what to send again. Rejects only when
  // no HTTP answer came: the envelope cannot be written, a transport error, a non-HTTP answer.
  Promise<TelemetryAnswer> postTelemetryEnvelope(const json::Value& envelope,
                                                 const Url& endpoint) const;

  // POSTs the page request to `pageUrl`.
  Promise<Page> fetchPage(const PageRequest& request, const Url& pageUrl) override;

  // GETs the global configuration record of `apiKey` from the context's global URL. An API key
  // that cannot form the address rejects with a GlobalConfigAddressError text (never the key).
  Promise<GlobalConfigUrl> fetchZantheAPIUrlForAPIKey(std::string_view apiKey) const;

 private:
  // A POST of `body` to `url`, or the encoding error.
  template <class T>
  Promise<T> post(const Url& url, const json::Value& body) const;

  const std::shared_ptr<HttpClient> client_;
};

template <class T>
Promise<T> ZantheAPI::fetch(HttpRequest request) const {
  return Promise<T>::async([client = client_, request = std::move(request)] {
    auto [promise, resolver] = Promise<T>::pending();
    client->perform(request, [resolver](HttpClientResult result) {
      if (auto* failure = std::get_if<HttpClientFailure>(&result)) {
        resolver.reject(failure->error);
        return;
      }
      auto& success = std::get<HttpClientSuccess>(result);
      if (!success.body) {
        resolver.reject(toError(HttpClientError::noData));
        return;
      }
      auto decoded = json::decode<T>(*success.body);
      if (!decoded) {
        resolver.reject(json::DecodingException(std::move(decoded.error())));
        return;
      }
      resolver.fulfill(std::move(*decoded));
    });
    return promise;
  });
}

template <class T>
Promise<T> ZantheAPI::post(const Url& url, const json::Value& body) const {
  HttpRequest request{url, "POST"};
  try {
    request.body = json::encodeText(body);
  } catch (...) {
    return Promise<T>::rejected(std::current_exception());
  }
  return fetch<T>(std::move(request));
}

}  // namespace zanthe
