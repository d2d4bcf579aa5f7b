// TelemetryResponse: the reply record of the telemetry endpoint, {"status": <text>}. The text is
// kept as received and not interpreted.
//
//   auto reply = json::decode<TelemetryResponse>(R"({"status":"ok"})");
#pragma once

#include <optional>
#include <string>

#include "platform/Json.hpp"

namespace zanthe {

struct TelemetryResponse {
  static constexpr const char* kStatusKey = "status";

  std::string status;

  // REQUIRES the key, holding text.
  static TelemetryResponse decode(const json::Decoder& decoder);
  json::Value encode() const;

  bool operator==(const TelemetryResponse&) const = default;
};

// What the telemetry endpoint answered, whatever the status: the status, and the reply record
// when the answer was a 2xx whose body is one.
struct TelemetryAnswer {
  int statusCode = 0;
  std::optional<TelemetryResponse> reply;

  bool operator==(const TelemetryAnswer&) const = default;
};

}  // namespace zanthe
