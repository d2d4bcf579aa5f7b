// GpsdLocationManager: the location manager of a Linux device with a GNSS receiver: fixes come
// from a running gpsd through its client library; regions and beacons are derived from them as
// DerivingLocationManager describes. Beacon sightings, which gpsd does not know of, are fed by
// the host (from a Bluetooth scanner of its own).
//
//   auto gps = GpsdLocationManager::create();          // gpsd at 127.0.0.1:2947
//   gps->setDelegate(bridge);  gps->startUpdatingLocation();
//
// The connection is opened while fixes are needed (updates, significant changes, heading or a
// monitored circular region) and closed when they no longer are. A gpsd that cannot be reached,
// or whose connection drops, is reported once as didFailWithError with
// kLocationErrorLocationUnknown; the manager then waits until fixes are needed anew (stop and
// start updates) before it connects again. Reports other than fixes of mode 2D or 3D are ignored.
//
// Threading: one reader thread per connection feeds the deriving base; `readerMutex_` guards the
// reader's handle. The last owner may let the manager go on any thread, a callback on the reader
// included.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/DerivingLocationManager.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

class GpsdLocationManager final : public DerivingLocationManager {
 public:
  static constexpr const char* kDefaultHost = "127.0.0.1";
  static constexpr const char* kDefaultPort = "2947";
  // The horizontal accuracy given to a fix for which gpsd has no error estimate, metres.
  static constexpr double kUnknownErrorMeters = 100;

  // `clock` stamps fixes that carry no time; it must outlive the manager.
  static std::shared_ptr<GpsdLocationManager> create(
      std::string host = kDefaultHost, std::string port = kDefaultPort,
      std::shared_ptr<Executor> callbackQueue = MainQueue::shared(),
      std::shared_ptr<LocationAuthorization> authorization = nullptr,
      const Clock& clock = Clock::system());
  ~GpsdLocationManager() override;

  void feedBeacons(const std::vector<RangedBeacon>& sightings) { receiveBeacons(sightings); }

 private:
  GpsdLocationManager(std::string host, std::string port, std::shared_ptr<Executor> callbackQueue,
                      std::shared_ptr<LocationAuthorization> authorization, const Clock& clock);
  void sourceNeeded(bool needed) override;
  // The reader reaches the manager only through `manager`, so the manager may go away (even on
  // the reader's own thread, inside a callback) while the reader runs.
  static void read(const std::stop_token& stop, const std::weak_ptr<GpsdLocationManager>& manager,
                   const std::string& host, const std::string& port);
  // Stops `reader`; joins it unless it is the calling thread, which then finishes on its own.
  static void retire(std::jthread& reader);

  const std::string host_;
  const std::string port_;
  const Clock& clock_;
  std::mutex readerMutex_;  // guards reader_ and retired_
  std::jthread reader_;
  std::vector<std::jthread> retired_;  // readers that stopped themselves, joined later
};

}  // namespace zanthe
