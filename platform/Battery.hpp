// Battery: what the device reports about its battery: whether it is charging and how full it is.
//
//   if (Battery::shared()->state() == BatteryState::charging) uploadNow();
//   float level = Battery::shared()->level();  // 0...1, or -1 when unknown
//
// The Linux form reads the kernel's power-supply class on every call (a machine without a battery
// reports `unknown` and -1). The fake in testing/ lets tests set both values.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace zanthe {

// Raw values are the platform's.
enum class BatteryState { unknown = 0, unplugged = 1, charging = 2, full = 3 };

// "unknown", "unplugged", "charging" or "full"; a raw value outside the four gives "unknown".
std::string_view toString(BatteryState state);

class Battery {
 public:
  virtual ~Battery() = default;

  // Safe from any thread.
  virtual BatteryState state() const = 0;
  // Charge as a fraction from 0 to 1, or -1 when unknown. Safe from any thread.
  virtual float level() const = 0;

  // The process-wide provider (thread-safe). nullptr restores the default.
  static std::shared_ptr<Battery> shared();
  static void setShared(std::shared_ptr<Battery> battery);
};

// Reads the first supply of type "Battery" under `root` (by default /sys/class/power_supply):
// "status" Charging → charging, Full → full, Discharging or Not charging → unplugged, anything
// else → unknown; "capacity" in percent gives the level.
class PowerSupplyBattery final : public Battery {
 public:
  static constexpr const char* kDefaultRoot = "/sys/class/power_supply";

  explicit PowerSupplyBattery(std::filesystem::path root = kDefaultRoot) : root_(std::move(root)) {}

  BatteryState state() const override;
  float level() const override;

 private:
  std::filesystem::path batteryDirectory() const;

  const std::filesystem::path root_;
};

}  // namespace zanthe
