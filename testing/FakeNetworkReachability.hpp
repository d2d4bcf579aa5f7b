// FakeNetwork: a switchable network for tests, and the monitors it hands out. Switching the
// connection on calls the reachable callback of every started monitor, switching it off their
// unreachable callback, inline on the switching thread.
//
//   auto network = FakeNetwork::create();      // offline
//   environment.reachability = network->factory();
//   network->setConnection(ReachabilityConnection::wifi);
//   network->hosts().back();                   // the host the latest monitor watches
//
// Knobs: monitors that cannot be created or started, monitors that report the state once on
// start (as the platform's do), and a hook that runs inside startNotifier (to change the state
// while a monitor starts, without a notice). The factory refuses what is no host name, as the
// platform's does. Thread-safe (one mutex); callbacks run outside it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/NetworkReachability.hpp"

namespace zanthe {

class FakeNetwork : public std::enable_shared_from_this<FakeNetwork> {
 public:
  static std::shared_ptr<FakeNetwork> create(
      ReachabilityConnection connection = ReachabilityConnection::none);

  ReachabilityConnection connection() const;
  // Notifies started monitors: reachable for a connection, unreachable for none.
  void setConnection(ReachabilityConnection connection);
  // Changes the state without telling any monitor.
  void setConnectionSilently(ReachabilityConnection connection);

  void setCreationFails(bool fails);
  void setStartFails(bool fails);
  void setReportsOnStart(bool reports);
  void setOnStart(std::function<void()> hook);

  NetworkReachabilityFactory factory();
  std::size_t createdCount() const;
  std::size_t startedCount() const;  // monitors whose notifier runs now
  // The host each monitor made watches, in the order made ("" for the network in general).
  std::vector<std::string> hosts() const;
  // Of the monitor made `index`-th: its notifier runs now / it was released.
  bool isStarted(std::size_t index) const;
  bool isReleased(std::size_t index) const;

 private:
  class Monitor;
  FakeNetwork() = default;

  mutable std::mutex mutex_;  // guards the members below
  ReachabilityConnection connection_ = ReachabilityConnection::none;
  bool creationFails_ = false;
  bool startFails_ = false;
  bool reportsOnStart_ = false;
  std::function<void()> onStart_;
  std::vector<std::string> hosts_;
  std::vector<std::weak_ptr<Monitor>> made_;
  std::vector<Monitor*> started_;  // each removes itself when stopped or released
};

}  // namespace zanthe
