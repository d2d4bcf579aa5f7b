// ProductApiTelemetryUploader: the TelemetryUploader of the framework. It writes the envelope and
// posts it through the product API client to the telemetry endpoint, and hands back the status
// the endpoint really answered (not the facade's one code for every refusal) with the reply's
// "status" text when a 2xx body held one.
//
//   auto uploader = std::make_shared<ProductApiTelemetryUploader>();  // shared client, config
//   uploader->sendTelemetryEnvelope(envelope).whenSettled(..., queue);
//
// The endpoint is read at each upload: by default the running configuration's telemetry
// endpoint. The promise settles on the HTTP session's callback thread. Safe from any thread;
// one mutex guards the client made on first use.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "network/ZantheAPI.hpp"
#include "platform/Url.hpp"
#include "telemetry/TelemetryUploader.hpp"

namespace zanthe {

class ProductApiTelemetryUploader final : public TelemetryUploader {
 public:
  using Endpoint = std::function<Url()>;

  // `api` null: ZantheAPI::shared(), taken at the first upload. `endpoint` empty: the shared
  // context's configuration, read at each upload.
  explicit ProductApiTelemetryUploader(std::shared_ptr<ZantheAPI> api = nullptr,
                                       Endpoint endpoint = {});

  Promise<TelemetryReply> sendTelemetryEnvelope(const EventEnvelope& envelope) override;

 private:
  std::shared_ptr<ZantheAPI> api();

  const Endpoint endpoint_;
  std::mutex mutex_;  // guards api_
  std::shared_ptr<ZantheAPI> api_;
};

}  // namespace zanthe
