#include "legacy/engine/QLDevice.hpp"

#include <utility>

#include "legacy/engine/QLDeviceSlot.hpp"

namespace zanthe {

QLDevice::QLDevice(std::string_view kind, Sensors sensors)
    : kind_(kind), sensors_(std::move(sensors)) {}

std::shared_ptr<QLDevice> QLDevice::deviceForProfile(const Configuration& configuration,
                                                     const Makers& makers) {
  const auto profile = QLDeviceProfile::resolve(configuration.profileIdentifier,
                                                configuration.hostInfo, configuration.settings);
  switch (profile.kind) {
    case QLDeviceProfileKind::remote:
      return makers.remote(profile.hostName, profile.port);
    case QLDeviceProfileKind::remoteEnergyTest:
      return makers.energyTest(profile.hostName, profile.port);
    case QLDeviceProfileKind::normal:
      break;
  }
  return makers.host();
}

std::shared_ptr<QLDevice> QLDeviceSlot::get() {
  std::lock_guard lock(mutex_);
  if (!device_) device_ = make_();
  return device_;
}

bool QLDeviceSlot::isMade() const {
  std::lock_guard lock(mutex_);
  return device_ != nullptr;
}

}  // namespace zanthe
