// FakeBattery: a Battery whose state and level the test sets.
//
//   auto battery = std::make_shared<FakeBattery>(BatteryState::charging);
//   battery->setState(BatteryState::full);
#pragma once

#include <atomic>

#include "platform/Battery.hpp"

namespace zanthe {

// Thread-safe: both values are atomics.
class FakeBattery final : public Battery {
 public:
  explicit FakeBattery(BatteryState state = BatteryState::unknown, float level = -1.0f)
      : state_(state), level_(level) {}

  BatteryState state() const override { return state_.load(); }
  float level() const override { return level_.load(); }

  void setState(BatteryState state) { state_.store(state); }
  void setLevel(float level) { level_.store(level); }

 private:
  std::atomic<BatteryState> state_;
  std::atomic<float> level_;
};

}  // namespace zanthe
