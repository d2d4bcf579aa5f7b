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
// or whose connection drops (gpsd restarted, a receiver plugged again, a resume from suspend), is
// a passing loss: it is reported once as didFailWithError with kLocationErrorLocationUnknown and
// logged, and the manager keeps connecting again while fixes are needed, with the bounded
// back-off of GpsdReconnection. The first report read after a loss is logged as the
// recovery; a later loss is reported again. Reports other than fixes of mode 2D or 3D are ignored.
//
// Threading: one reader thread per need feeds the deriving base and does the reconnecting;
// `readerMutex_` guards the reader's handle. The log sink is called on the reader. The last owner
// may let the manager go on any thread, a callback on the reader included.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/DerivingLocationManager.hpp"
#include "platform/MainQueue.hpp"

struct gps_data_t;

namespace zanthe {

// How soon a lost gpsd is tried again: first after `firstDelaySeconds`, then twice as long after
// each failed try, up to `maxDelaySeconds`.
struct GpsdReconnection {
  double firstDelaySeconds = 1;
  double maxDelaySeconds = 30;
};

class GpsdLocationManager final : public DerivingLocationManager {
 public:
  static constexpr const char* kDefaultHost = "127.0.0.1";
  static constexpr const char* kDefaultPort = "2947";
  // The horizontal accuracy given to a fix for which gpsd has no error estimate, metres.
  static constexpr double kUnknownErrorMeters = 100;

  using Reconnection = GpsdReconnection;
  // Takes one line per loss and per recovery; without one they go to the standard error.
  using LogSink = std::function<void(const std::string& line)>;

  // `clock` stamps fixes that carry no time; it must outlive the manager.
  static std::shared_ptr<GpsdLocationManager> create(
      std::string host = kDefaultHost, std::string port = kDefaultPort,
      std::shared_ptr<Executor> callbackQueue = MainQueue::shared(),
      std::shared_ptr<LocationAuthorization> authorization = nullptr,
      const Clock& clock = Clock::system(), Reconnection reconnection = {}, LogSink log = nullptr);
  ~GpsdLocationManager() override;

  void feedBeacons(const std::vector<RangedBeacon>& sightings) { receiveBeacons(sightings); }

 private:
  GpsdLocationManager(std::string host, std::string port, std::shared_ptr<Executor> callbackQueue,
                      std::shared_ptr<LocationAuthorization> authorization, const Clock& clock,
                      Reconnection reconnection, LogSink log);
  void sourceNeeded(bool needed) override;
  // The reader reaches the manager only through `manager`, so the manager may go away (even on
  // the reader's own thread, inside a callback) while the reader runs.
  struct Link {
    std::string host;
    std::string port;
    Reconnection reconnection;
    LogSink log;
  };
  static void read(const std::stop_token& stop, const std::weak_ptr<GpsdLocationManager>& manager,
                   const Link& link);
  // Reads one connection until it fails or a stop is asked for; answers whether it was lost,
  // and calls `onFirstReport` at its first report.
  static bool readConnection(const std::stop_token& stop,
                             const std::weak_ptr<GpsdLocationManager>& manager, gps_data_t& data,
                             const std::function<void()>& onFirstReport);
  // Stops `reader`; joins it unless it is the calling thread, which then finishes on its own.
  static void retire(std::jthread& reader);

  const Link link_;
  const Clock& clock_;
  std::mutex readerMutex_;  // guards reader_ and retired_
  std::jthread reader_;
  std::vector<std::jthread> retired_;  // readers that stopped themselves, joined later
};

}  // namespace zanthe
