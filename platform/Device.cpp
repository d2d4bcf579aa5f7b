#include "platform/Device.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

std::shared_ptr<Device> makeDefaultDevice() {
  return std::make_shared<LinuxDevice>();
}

internal::SharedSlot<Device>& sharedSlot() {
  return internal::SharedSlot<Device>::leaked<&makeDefaultDevice>();
}

// Zero-filled first, so a failing call leaves every field empty.
struct utsname currentUname() {
  struct utsname names;
  std::memset(&names, 0, sizeof names);
  ::uname(&names);
  return names;
}

// os-release values may be quoted with " or ' and use backslash escapes inside double quotes.
std::string unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    const char quote = value.front();
    value = value.substr(1, value.size() - 2);
    if (quote == '"') {
      std::string out;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out.push_back(value[i]);
      }
      return out;
    }
  }
  return value;
}

}  // namespace

std::shared_ptr<Device> Device::shared() {
  return sharedSlot().get();
}

void Device::setShared(std::shared_ptr<Device> device) {
  sharedSlot().set(std::move(device));
}

std::string Device::machineText(std::span<const char> field) {
  std::string text;
  for (const char byte : field) {
    if (byte != '\0') text.push_back(byte);
  }
  return text;
}

std::string LinuxDevice::name() const {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

std::string LinuxDevice::systemName() const {
  std::string name = osReleaseValue("NAME");
  if (!name.empty()) return name;
  const struct utsname names = currentUname();
  return machineText(std::span<const char>(names.sysname));
}

std::string LinuxDevice::systemVersion() const {
  std::string version = osReleaseValue("VERSION_ID");
  if (!version.empty()) return version;
  const struct utsname names = currentUname();
  return machineText(std::span<const char>(names.release));
}

std::string LinuxDevice::modelCode() const {
  const struct utsname names = currentUname();
  return machineText(std::span<const char>(names.machine));
}

std::string LinuxDevice::osReleaseValue(const std::string& key) const {
  std::ifstream in(osRelease_);
  std::string line;
  const std::string prefix = key + "=";
  while (std::getline(in, line)) {
    if (line.starts_with(prefix)) return unquote(line.substr(prefix.size()));
  }
  return {};
}

}  // namespace zanthe
