// QLAbstractRemoteSensor: what every remote sensor shares: its wire name, and the one way a value
// the remote host sent is refused (a log line naming the sensor, the fault and the values; the
// sensor keeps what it had).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLRemoteSensorDataService.hpp"

namespace zanthe {

class QLAbstractRemoteSensor : public QLPRemoteSensor {
 public:
  explicit QLAbstractRemoteSensor(std::string remoteKey) : remoteKey_(std::move(remoteKey)) {}
  const std::string& remoteKey() const override { return remoteKey_; }

 protected:
  // Logs that the values were dropped because of `fault` (e.g. "latitude missing or out of
  // range").
  void dropValues(std::string_view fault, const nlohmann::json& values) const;

 private:
  const std::string remoteKey_;
};

}  // namespace zanthe
