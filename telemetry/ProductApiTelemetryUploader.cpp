/*
 * Encodes an envelope, posts it and reduces the answer to a status code and an optional status
 * text. An envelope that cannot be encoded, or a post that fails, rejects the promise. An answer
 * fulfils it whatever its status code, so judging the code is left to the caller.
 */
#include "telemetry/ProductApiTelemetryUploader.hpp"

#include <utility>

#include "core/context/ZantheSDKContext.hpp"

namespace zanthe {

// endpoint_ is const and called without mutex_, so a custom endpoint must bear calls from several
// uploads at once.
ProductApiTelemetryUploader::ProductApiTelemetryUploader(std::shared_ptr<ZantheAPI> api,
                                                         Endpoint endpoint)
    : endpoint_(endpoint ? std::move(endpoint) : Endpoint([] {
        return ZantheSDKContext::shared()->configuration().telemetryEndpoint;
      })),
      api_(std::move(api)) {}

// Returns a copy of the pointer, so the lock is released before the caller posts.
std::shared_ptr<ZantheAPI> ProductApiTelemetryUploader::api() {
  std::lock_guard lock(mutex_);
  if (!api_) api_ = ZantheAPI::shared();
  return api_;
}

Promise<TelemetryReply> ProductApiTelemetryUploader::sendTelemetryEnvelope(
    const EventEnvelope& envelope) {
  // The envelope is read only here, before the call returns; the callback below does not capture
  // it, so a temporary will do.
  auto body = envelope.encode();
  if (!body) return Promise<TelemetryReply>::rejected(std::move(body.error()));
  auto [promise, resolver] = Promise<TelemetryReply>::pending();
  api()
      ->postTelemetryEnvelope(*body, endpoint_())
      .whenSettled(
          [resolver](const Promise<TelemetryAnswer>::Result& answer) {
            if (!answer) {
              resolver.reject(answer.error());
              return;
            }
            TelemetryReply reply{answer->statusCode, std::nullopt};
            if (answer->reply) reply.status = answer->reply->status;
            resolver.fulfill(std::move(reply));
          },
          nullptr);  // inline: the service chooses where it takes the reply
  return promise;
}

}  // namespace zanthe
