// QLRemoteSensorLink: keeps the remote sensor host connected while a remote device profile is in
// use. It connects at `start`, and after a failed attempt or a lost connection tries again on its
// timer, after 1 s, then 2, 4, … up to kMaximumRetryDelay seconds between attempts; a connection
// that succeeds starts the count at 1 s again. Each new connection gets every registered sensor
// and is handed to the connected handler (on the sensors queue), which sends what the host must
// hear again (enabled sensors, fences).
//
//   auto link = QLRemoteSensorLink::create(profile, TimerService::system(), sensorsQueue);
//   if (link) {                       // nullptr unless the profile is an enabled remote one
//     link->registerSensor(locationSensor);
//     link->setConnectedHandler([](QLRemoteSensorDataService& s) { ... });
//     link->start();
//   }
//
// Attempts run on `connectQueue` (by default a serial queue of the link's own, since a connect
// may block); losses are heard on the sensors queue. `mutex_` guards the link's state; no handler
// or connect runs under it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLDeviceProfile.hpp"
#include "legacy/engine/QLRemoteSensorDataService.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class QLRemoteSensorLink final : public std::enable_shared_from_this<QLRemoteSensorLink> {
 public:
  static constexpr double kFirstRetryDelay = 1;     // seconds
  static constexpr double kMaximumRetryDelay = 60;  // seconds

  using ConnectedHandler = std::function<void(QLRemoteSensorDataService&)>;

  // A link for a remote profile; nullptr for the normal profile (a remote one that remote
  // profiles are not enabled for has already resolved to it). `timers` must outlive the link.
  static std::shared_ptr<QLRemoteSensorLink> create(
      const QLDeviceProfile& profile, TimerService& timers, std::shared_ptr<Executor> sensorsQueue,
      std::shared_ptr<Executor> connectQueue = nullptr);
  ~QLRemoteSensorLink();
  QLRemoteSensorLink(const QLRemoteSensorLink&) = delete;
  QLRemoteSensorLink& operator=(const QLRemoteSensorLink&) = delete;

  // Held weakly; given to the present connection and every later one.
  void registerSensor(const std::shared_ptr<QLPRemoteSensor>& sensor);
  // Runs for every later connection and, when set while connected, once for the present one, so
  // a handler set after `start` does not miss a connection made meanwhile.
  void setConnectedHandler(ConnectedHandler handler);

  // Starts connecting (an attempt is posted to the connect queue); stop drops the connection and
  // any pending attempt.
  void start();
  void stop();

  bool isConnected() const;
  // Through the present connection; false while there is none.
  bool sendJsonObject(const nlohmann::json& message);

  // Use create(); public only for std::make_shared.
  QLRemoteSensorLink(std::string hostName, int port, TimerService& timers,
                     std::shared_ptr<Executor> sensorsQueue,
                     std::shared_ptr<Executor> connectQueue);

 private:
  void attempt();
  void lost(unsigned generation);
  // Arms the next attempt; returns its delay.
  double scheduleRetryLocked();
  void logRetry(double delay) const;

  const std::string hostName_;
  const int port_;
  TimerService& timers_;
  const std::shared_ptr<Executor> sensorsQueue_;
  const std::shared_ptr<Executor> connectQueue_;
  mutable std::mutex mutex_;  // guards every field below
  bool running_ = false;
  bool attempting_ = false;
  unsigned generation_ = 0;  // of the present connection, so a late loss of an old one is ignored
  double retryDelay_ = kFirstRetryDelay;
  std::shared_ptr<QLRemoteSensorDataService> service_;
  std::unique_ptr<TimerHandle> retry_;
  std::vector<std::weak_ptr<QLPRemoteSensor>> sensors_;
  ConnectedHandler connectedHandler_;
};

}  // namespace zanthe
