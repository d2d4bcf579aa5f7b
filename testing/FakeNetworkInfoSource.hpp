// FakeNetworkInfoSource: a NetworkInfoSource whose carrier and Wi-Fi interfaces the test sets; it
// records which interfaces were asked for their network.
//
//   auto network = std::make_shared<FakeNetworkInfoSource>();
//   network->setCarrier(CarrierRecord{"262", "01", "de", "Carrier"});
//   network->setInterfaces({"en0"});  network->setNetwork("en0", CurrentNetworkInfo{"Office"});
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/NetworkInfoSource.hpp"

namespace zanthe {

// Thread-safe: one mutex guards every member.
class FakeNetworkInfoSource final : public NetworkInfoSource {
 public:
  std::optional<CarrierRecord> subscriberCellularProvider() const override {
    std::lock_guard lock(mutex_);
    return carrier_;
  }
  std::optional<std::string> currentRadioAccessTechnology() const override {
    std::lock_guard lock(mutex_);
    return radio_;
  }
  std::optional<std::vector<std::string>> supportedInterfaces() const override {
    std::lock_guard lock(mutex_);
    return interfaces_;
  }
  std::optional<CurrentNetworkInfo> currentNetworkInfo(
      const std::string& interfaceName) const override {
    std::lock_guard lock(mutex_);
    asked_.push_back(interfaceName);
    const auto it = networks_.find(interfaceName);
    if (it == networks_.end()) return std::nullopt;
    return it->second;
  }

  void setCarrier(std::optional<CarrierRecord> carrier) {
    std::lock_guard lock(mutex_);
    carrier_ = std::move(carrier);
  }
  void setRadio(std::optional<std::string> radio) {
    std::lock_guard lock(mutex_);
    radio_ = std::move(radio);
  }
  void setInterfaces(std::optional<std::vector<std::string>> interfaces) {
    std::lock_guard lock(mutex_);
    interfaces_ = std::move(interfaces);
  }
  // nullopt: the interface describes no network.
  void setNetwork(const std::string& interfaceName, std::optional<CurrentNetworkInfo> network) {
    std::lock_guard lock(mutex_);
    if (network) {
      networks_[interfaceName] = std::move(*network);
    } else {
      networks_.erase(interfaceName);
    }
  }
  std::vector<std::string> askedInterfaces() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<CarrierRecord> carrier_;
  std::optional<std::string> radio_;
  std::optional<std::vector<std::string>> interfaces_;
  std::map<std::string, CurrentNetworkInfo> networks_;
  mutable std::vector<std::string> asked_;
};

}  // namespace zanthe
