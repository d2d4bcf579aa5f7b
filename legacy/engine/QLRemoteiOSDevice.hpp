// QLRemoteiOSDevice: a device whose sensors are fed over the network by a remote host, for
// testing. Construction connects to the host (QLRemoteSensorLink: it keeps trying while the host
// is away); destruction disconnects.
//
//   auto device = std::make_shared<QLRemoteiOSDevice>("127.0.0.1", 6868,
//       QLRemoteiOSDevice::Pieces{.timers = timers, .clock = clock, .sensorsQueue = queue});
//   device->remoteLocationSensor()->location().addObserver(true, onFix);  // on the sensors queue
//
// Only a device profile that remote profiles were enabled for leads here (see QLDevice).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "legacy/engine/QLRemoteAccelerometerSensor.hpp"
#include "legacy/engine/QLRemoteActivitySensor.hpp"
#include "legacy/engine/QLRemoteBatterySensor.hpp"
#include "legacy/engine/QLRemoteBeaconSensor.hpp"
#include "legacy/engine/QLRemoteHeadingSensor.hpp"
#include "legacy/engine/QLRemoteLocationSensor.hpp"
#include "legacy/engine/QLRemoteRegionMonitoringSensor.hpp"
#include "legacy/engine/QLRemoteSensorLink.hpp"
#include "legacy/engine/QLiOSDevice.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class QLRemoteiOSDevice : public QLiOSDevice {
 public:
  static constexpr const char* kKind = "remote";

  struct Pieces {
    TimerService& timers;  // must outlive the device
    const Clock& clock;    // must outlive the device
    std::shared_ptr<Executor> sensorsQueue;
    std::shared_ptr<Executor> connectQueue;  // none: the link's own serial queue
  };

  QLRemoteiOSDevice(const std::string& hostName, int portNumber, const Pieces& pieces);
  ~QLRemoteiOSDevice() override;
  QLRemoteiOSDevice(const QLRemoteiOSDevice&) = delete;
  QLRemoteiOSDevice& operator=(const QLRemoteiOSDevice&) = delete;

  const std::string& hostName() const { return hostName_; }
  int portNumber() const { return portNumber_; }
  const std::shared_ptr<QLRemoteSensorLink>& link() const { return link_; }

  struct RemoteSensors {
    std::shared_ptr<QLRemoteLocationSensor> location;
    std::shared_ptr<QLRemoteHeadingSensor> heading;
    std::shared_ptr<QLRemoteBatterySensor> battery;
    std::shared_ptr<QLRemoteBeaconSensor> beacon;
    std::shared_ptr<QLRemoteRegionMonitoringSensor> regionMonitoring;
    std::shared_ptr<QLRemoteAccelerometerSensor> accelerometer;
    std::shared_ptr<QLRemoteActivitySensor> activity;
  };
  const RemoteSensors& remoteSensors() const { return remote_; }

 protected:
  QLRemoteiOSDevice(std::string_view kind, const std::string& hostName, int portNumber,
                    const Pieces& pieces);

 private:
  QLRemoteiOSDevice(std::string_view kind, const std::string& hostName, int portNumber,
                    const Pieces& pieces, RemoteSensors sensors);

  const std::string hostName_;
  const int portNumber_;
  const RemoteSensors remote_;
  const std::shared_ptr<QLRemoteSensorLink> link_;
};

}  // namespace zanthe
