#include "network/TelemetryResponse.hpp"

namespace zanthe {

TelemetryResponse TelemetryResponse::decode(const json::Decoder& decoder) {
  return TelemetryResponse{decoder.keyed().decode<std::string>(kStatusKey)};
}

json::Value TelemetryResponse::encode() const {
  json::Value out = json::Value::object();
  out[kStatusKey] = status;
  return out;
}

}  // namespace zanthe
