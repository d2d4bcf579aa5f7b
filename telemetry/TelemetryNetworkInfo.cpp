#include "telemetry/TelemetryNetworkInfo.hpp"

namespace zanthe {

TelemetryNetworkInfo::TelemetryNetworkInfo() : TelemetryNetworkInfo(*NetworkInfoSource::shared()) {}

TelemetryNetworkInfo::TelemetryNetworkInfo(const NetworkInfoSource& source)
    : cell(CellNetworkInfo::current(source)), wifi(WifiNetworkInfo::current(source)) {}

json::Value TelemetryNetworkInfo::encode() const {
  json::Value out = json::Value::object();
  if (cell) out[kCellKey] = cell->encode();
  if (wifi) out[kWifiKey] = wifi->encode();
  return out;
}

}  // namespace zanthe
