// TelemetryNetworkInfo: the network block of a telemetry context: the subscriber's carrier and
// the joined Wi-Fi network, each absent when the system gives none.
//
//   TelemetryNetworkInfo network;            // asks NetworkInfoSource::shared() now
//   network.encode();                        // {} with neither; {"wifi":{"ssid":"Office"}}
#pragma once

#include <optional>

#include "platform/Json.hpp"
#include "platform/NetworkInfoSource.hpp"
#include "telemetry/CellNetworkInfo.hpp"
#include "telemetry/WifiNetworkInfo.hpp"

namespace zanthe {

struct TelemetryNetworkInfo {
  static constexpr const char* kCellKey = "cell";
  static constexpr const char* kWifiKey = "wifi";

  std::optional<CellNetworkInfo> cell;
  std::optional<WifiNetworkInfo> wifi;

  TelemetryNetworkInfo();
  // The carrier first, then the Wi-Fi network.
  explicit TelemetryNetworkInfo(const NetworkInfoSource& source);

  json::Value encode() const;

  bool operator==(const TelemetryNetworkInfo&) const = default;
};

}  // namespace zanthe
