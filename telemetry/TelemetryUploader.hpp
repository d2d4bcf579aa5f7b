// TelemetryUploader: how the telemetry service posts one envelope to the telemetry endpoint. The
// product API client implements it; tests use the recording fake in testing/.
//
//   uploader->sendTelemetryEnvelope(envelope).whenSettled([](const auto& result) {
//     if (result && result->isSuccess()) forget(batch);
//   }, queue);
//
// The promise is fulfilled for every HTTP answer, whatever its status, with the status and the
// reply's "status" text when its body had one; it is rejected only when no answer came (no
// connection, a time-out, an envelope that could not be written). The service tells apart what
// to resend from the answer.
#pragma once

#include <optional>
#include <string>

#include "platform/Promise.hpp"
#include "telemetry/EventEnvelope.hpp"

namespace zanthe {

struct TelemetryReply {
  static constexpr const char* kStatusKey = "status";

  int statusCode = 0;
  // The body's "status" member when the body is a JSON object holding one as text.
  std::optional<std::string> status;

  bool isSuccess() const { return is2xx() && status.has_value(); }
  bool is2xx() const { return statusCode >= 200 && statusCode <= 299; }
  // A status the endpoint will give again for the same body: a 4xx other than 408 (time-out)
  // and 429 (too many requests).
  bool isRefusedForGood() const {
    return statusCode >= 400 && statusCode <= 499 && statusCode != 408 && statusCode != 429;
  }

  bool operator==(const TelemetryReply&) const = default;
};

class TelemetryUploader {
 public:
  virtual ~TelemetryUploader() = default;

  // Called from any thread; must not block for the upload.
  virtual Promise<TelemetryReply> sendTelemetryEnvelope(const EventEnvelope& envelope) = 0;
};

}  // namespace zanthe
