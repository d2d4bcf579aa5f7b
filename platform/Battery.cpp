#include "platform/Battery.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

std::shared_ptr<Battery> makeDefaultBattery() {
  return std::make_shared<PowerSupplyBattery>();
}

internal::SharedSlot<Battery>& sharedSlot() {
  return internal::SharedSlot<Battery>::leaked<&makeDefaultBattery>();
}

// The first line of a small sysfs attribute, without its newline; empty when unreadable.
std::string readAttribute(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

std::string_view toString(BatteryState state) {
  switch (state) {
    case BatteryState::unplugged:
      return "unplugged";
    case BatteryState::charging:
      return "charging";
    case BatteryState::full:
      return "full";
    case BatteryState::unknown:
      break;
  }
  return "unknown";
}

std::shared_ptr<Battery> Battery::shared() {
  return sharedSlot().get();
}

void Battery::setShared(std::shared_ptr<Battery> battery) {
  sharedSlot().set(std::move(battery));
}

std::filesystem::path PowerSupplyBattery::batteryDirectory() const {
  std::error_code error;
  std::vector<std::filesystem::path> supplies;
  for (std::filesystem::directory_iterator it(root_, error), end; !error && it != end;
       it.increment(error)) {
    supplies.push_back(it->path());
  }
  // Directory order is arbitrary; sorting makes "the first battery" the same on every call.
  std::sort(supplies.begin(), supplies.end());
  for (const auto& supply : supplies) {
    if (readAttribute(supply / "type") == "Battery") return supply;
  }
  return {};
}

BatteryState PowerSupplyBattery::state() const {
  const auto directory = batteryDirectory();
  if (directory.empty()) return BatteryState::unknown;
  const std::string status = readAttribute(directory / "status");
  if (status == "Charging") return BatteryState::charging;
  if (status == "Full") return BatteryState::full;
  if (status == "Discharging" || status == "Not charging") return BatteryState::unplugged;
  return BatteryState::unknown;
}

float PowerSupplyBattery::level() const {
  const auto directory = batteryDirectory();
  if (directory.empty()) return -1.0f;
  const std::string text = readAttribute(directory / "capacity");
  int percent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || percent < 0 ||
      percent > 100) {
    return -1.0f;
  }
  return static_cast<float>(percent) / 100.0f;
}

}  // namespace zanthe
