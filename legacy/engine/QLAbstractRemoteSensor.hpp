// QLAbstractRemoteSensor: what every remote sensor shares, its wire name.
#pragma once

#include <string>
#include <utility>

#include "legacy/engine/QLRemoteSensorDataService.hpp"

namespace zanthe {

class QLAbstractRemoteSensor : public QLPRemoteSensor {
 public:
  explicit QLAbstractRemoteSensor(std::string remoteKey) : remoteKey_(std::move(remoteKey)) {}
  const std::string& remoteKey() const override { return remoteKey_; }

 private:
  const std::string remoteKey_;
};

}  // namespace zanthe
