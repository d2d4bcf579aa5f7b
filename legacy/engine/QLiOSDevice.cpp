/*
 * Makes the process-wide device on demand from a configuration that can be replaced until a make
 * reads it. configureCurrentDevice stores the configuration in a shared holder; currentDevice goes
 * through the holder's slot to make, which marks the configuration consumed and passes it to
 * deviceForProfile with the three makers. A host with its own configuration must therefore give it
 * before anything asks for the device.
 */
#include "legacy/engine/QLiOSDevice.hpp"

#include <mutex>
#include <optional>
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

namespace {

struct CurrentDevice {
  std::mutex mutex;  // guards configuration and consumed
  std::optional<QLDevice::Configuration> configuration;
  bool consumed = false;  // a make has read the configuration
  QLDeviceSlot slot{[this] { return make(); }};

  std::shared_ptr<QLDevice> make() {
    QLDevice::Configuration chosen;
    {
      // Copying and marking happen under one lock, so a configuration given concurrently is either
      // used by this make or refused. The lock ends here, before any device is built.
      std::lock_guard lock(mutex);
      if (configuration) chosen = *configuration;
      consumed = true;
    }
    // Host info in the configuration wins; the main bundle's fills in only for null, and without a
    // bundle it stays null.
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

// QLDevice's current-device operations are this one's, with the holder above.
std::shared_ptr<QLDevice> QLiOSDevice::currentiOSDevice() {
  return currentDeviceHolder().slot.get();
}

std::shared_ptr<QLDevice> QLDevice::currentDevice() {
  return QLiOSDevice::currentiOSDevice();
}

bool QLDevice::configureCurrentDevice(Configuration configuration) {
  auto& holder = currentDeviceHolder();
  std::lock_guard lock(holder.mutex);
  // Refused from the moment a make starts, even before its device exists; until then a later call
  // replaces an earlier configuration.
  if (holder.consumed) return false;
  holder.configuration = std::move(configuration);
  return true;
}

}  // namespace zanthe
