// NetworkInfoSource: what the system tells about the networks the device uses: the subscriber's
// cellular carrier and radio technology, and the Wi-Fi network each interface is joined to.
//
//   auto source = NetworkInfoSource::shared();
//   if (auto carrier = source->subscriberCellularProvider()) use(carrier->carrierName);
//   for (const auto& name : source->supportedInterfaces().value_or({}))
//   source->currentNetworkInfo(name);
//
// Values are copies of what the system gave, never trimmed or re-cased. The Linux form has no
// telephony (no carrier, no radio technology); its interfaces are the wireless ones under
// /sys/class/net, and an interface's network is the SSID the wireless driver reports to an
// unprivileged process (nothing when it is not joined or keeps the SSID to itself). The fake in
// testing/ lets tests set everything.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zanthe {

// The subscriber's carrier; each member is absent when the system gives nothing for it.
struct CarrierRecord {
  std::optional<std::string> mobileCountryCode;
  std::optional<std::string> mobileNetworkCode;
  std::optional<std::string> isoCountryCode;
  std::optional<std::string> carrierName;

  bool operator==(const CarrierRecord&) const = default;
};

// What the system describes about the network one interface is joined to. `ssid` is absent when
// the description has no SSID text.
struct CurrentNetworkInfo {
  std::optional<std::string> ssid;

  bool operator==(const CurrentNetworkInfo&) const = default;
};

class NetworkInfoSource {
 public:
  virtual ~NetworkInfoSource() = default;

  // Every member is safe from any thread and asks the system afresh.
  virtual std::optional<CarrierRecord> subscriberCellularProvider() const = 0;
  // The identifier of the radio access technology in use, as the system names it.
  virtual std::optional<std::string> currentRadioAccessTechnology() const = 0;
  // The names of the interfaces that can join a Wi-Fi network, in the system's order; nothing
  // when the system lists none.
  virtual std::optional<std::vector<std::string>> supportedInterfaces() const = 0;
  // Nothing when the interface is not joined or the system withholds the description.
  virtual std::optional<CurrentNetworkInfo> currentNetworkInfo(
      const std::string& interfaceName) const = 0;

  // The process-wide source (thread-safe). nullptr restores the default.
  static std::shared_ptr<NetworkInfoSource> shared();
  static void setShared(std::shared_ptr<NetworkInfoSource> source);
};

class LinuxNetworkInfoSource final : public NetworkInfoSource {
 public:
  static constexpr const char* kDefaultInterfaceRoot = "/sys/class/net";

  explicit LinuxNetworkInfoSource(std::filesystem::path interfaceRoot = kDefaultInterfaceRoot)
      : interfaceRoot_(std::move(interfaceRoot)) {}

  std::optional<CarrierRecord> subscriberCellularProvider() const override;
  std::optional<std::string> currentRadioAccessTechnology() const override;
  // Interfaces with a "wireless" entry, sorted by name; nothing when there is none.
  std::optional<std::vector<std::string>> supportedInterfaces() const override;
  // Asks the wireless driver for the interface's SSID (no privilege needed where the driver
  // answers); nothing when it fails or reports no SSID.
  std::optional<CurrentNetworkInfo> currentNetworkInfo(
      const std::string& interfaceName) const override;

 private:
  const std::filesystem::path interfaceRoot_;
};

}  // namespace zanthe
