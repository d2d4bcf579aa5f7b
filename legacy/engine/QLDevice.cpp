#include "legacy/engine/QLDevice.hpp"

#include <utility>

#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/engine/QLDeviceSlot.hpp"
#include "legacy/engine/QLEnergyTestRemoteiOSDevice.hpp"
#include "legacy/engine/QLHostiOSDevice.hpp"
#include "legacy/engine/QLRemoteiOSDevice.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Clock.hpp"
#include "platform/Timer.hpp"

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

namespace {

struct CurrentDevice {
  std::mutex mutex;  // guards configuration and consumed
  std::optional<QLDevice::Configuration> configuration;
  bool consumed = false;  // a make has read the configuration
  QLDeviceSlot slot{[this] { return make(); }};

  std::shared_ptr<QLDevice> make() {
    QLDevice::Configuration chosen;
    {
      std::lock_guard lock(mutex);
      if (configuration) chosen = *configuration;
      consumed = true;
    }
    if (chosen.hostInfo.is_null()) {
      if (const auto info = BundleInfo::current().mainBundleInfo) {
        chosen.hostInfo = nlohmann::json::parse(info->dump());
      }
    }
    QLRemoteiOSDevice::Pieces pieces{.timers = TimerService::system(),
                                     .clock = Clock::system(),
                                     .sensorsQueue = QLSensorsQueue::sharedQueue()};
    QLDevice::Makers makers{
        .host = [] { return QLHostiOSDevice::instance(); },
        .remote = [pieces](
                      const std::string& host,
                      int port) { return std::make_shared<QLRemoteiOSDevice>(host, port, pieces); },
        .energyTest =
            [pieces](const std::string& host, int port) {
              return std::make_shared<QLEnergyTestRemoteiOSDevice>(host, port, pieces);
            }};
    try {
      return QLDevice::deviceForProfile(chosen, makers);
    } catch (...) {
      // Nothing was made, so a corrected configuration may still be given.
      std::lock_guard lock(mutex);
      consumed = false;
      throw;
    }
  }
};

CurrentDevice& currentDeviceHolder() {
  // Never destroyed: sensor work still queued at exit may reach the device.
  static auto* holder = new CurrentDevice;
  return *holder;
}

}  // namespace

std::shared_ptr<QLDevice> QLDevice::currentDevice() {
  return currentDeviceHolder().slot.get();
}

bool QLDevice::configureCurrentDevice(Configuration configuration) {
  auto& holder = currentDeviceHolder();
  std::lock_guard lock(holder.mutex);
  if (holder.consumed) return false;
  holder.configuration = std::move(configuration);
  return true;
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
