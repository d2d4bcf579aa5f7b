/*
 * Answers Wi-Fi questions from the running kernel and leaves the telephony ones empty. The
 * wireless interfaces come from a directory scan, and the names it yields are what the SSID lookup
 * takes. That lookup goes through a socket, so the configurable root directory affects the listing
 * alone. A process-wide slot, paired with a factory for the Linux source, backs the static
 * accessors.
 */
#include "platform/NetworkInfoSource.hpp"

// <linux/wireless.h> brings the kernel's interface definitions (IFNAMSIZ included); <net/if.h>
// would define them a second time.
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

std::shared_ptr<NetworkInfoSource> makeDefaultSource() {
  return std::make_shared<LinuxNetworkInfoSource>();
}

internal::SharedSlot<NetworkInfoSource>& sharedSlot() {
  return internal::SharedSlot<NetworkInfoSource>::leaked<&makeDefaultSource>();
}

}  // namespace

std::shared_ptr<NetworkInfoSource> NetworkInfoSource::shared() {
  return sharedSlot().get();
}

void NetworkInfoSource::setShared(std::shared_ptr<NetworkInfoSource> source) {
  sharedSlot().set(std::move(source));
}

std::optional<CarrierRecord> LinuxNetworkInfoSource::subscriberCellularProvider() const {
  return std::nullopt;
}

std::optional<std::string> LinuxNetworkInfoSource::currentRadioAccessTechnology() const {
  return std::nullopt;
}

std::optional<std::vector<std::string>> LinuxNetworkInfoSource::supportedInterfaces() const {
  std::error_code error;
  std::vector<std::string> names;
  // A root that cannot be opened sets error and skips the loop, so the answer is nothing. The
  // increment overwrites whatever exists() left in error, so one entry that cannot be probed does
  // not end the scan.
  for (std::filesystem::directory_iterator it(interfaceRoot_, error), end; !error && it != end;
       it.increment(error)) {
    if (std::filesystem::exists(it->path() / "wireless", error)) {
      names.push_back(it->path().filename().string());
    }
  }
  if (names.empty()) return std::nullopt;
  // Directory order is unspecified. The sort is by character, so wlan10 comes before wlan2.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<CurrentNetworkInfo> LinuxNetworkInfoSource::currentNetworkInfo(
    const std::string& interfaceName) const {
  // The name needs room for its terminating zero, which the memset below supplies: with IFNAMSIZ
  // at 16, 15 characters fit and 16 are refused.
  if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ) return std::nullopt;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  char essid[IW_ESSID_MAX_SIZE + 1] = {};
  struct iwreq request;
  std::memset(&request, 0, sizeof request);
  std::memcpy(request.ifr_name, interfaceName.data(), interfaceName.size());
  request.u.essid.pointer = essid;
  request.u.essid.length = IW_ESSID_MAX_SIZE;
  const int result = ::ioctl(fd, SIOCGIWESSID, &request);
  ::close(fd);
  // A driver that is not associated answers with no SSID (flag off, length 0).
  if (result != 0 || request.u.essid.flags == 0) return std::nullopt;
  // The driver's length is capped to the buffer before it is used.
  const std::size_t length = std::min<std::size_t>(request.u.essid.length, IW_ESSID_MAX_SIZE);
  return CurrentNetworkInfo{std::string(essid, length)};
}

}  // namespace zanthe
