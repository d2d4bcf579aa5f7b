// QLDeviceSlot: holds the device made at the first get(); the current device lives in one.
//
//   QLDeviceSlot slot([] { return QLDevice::deviceForProfile(configuration, makers); });
//   auto device = slot.get();   // made now; every later get() returns this one
//
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "legacy/engine/QLDevice.hpp"

namespace zanthe {

// A make that throws
// leaves the slot empty, so the next get() tries again. `mutex_` guards the device.
class QLDeviceSlot {
 public:
  explicit QLDeviceSlot(std::function<std::shared_ptr<QLDevice>()> make) : make_(std::move(make)) {}

  std::shared_ptr<QLDevice> get();
  bool isMade() const;

 private:
  const std::function<std::shared_ptr<QLDevice>()> make_;
  mutable std::mutex mutex_;
  std::shared_ptr<QLDevice> device_;
};

}  // namespace zanthe
