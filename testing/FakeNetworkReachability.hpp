// FakeNetwork: a switchable network for tests, and the monitors it hands out. Switching the
// connection on calls the reachable callback of every started monitor, inline on the switching
// thread.
//
//   FakeNetwork network;                       // offline
//   environment.reachability = network.factory();
//   network.setConnection(ReachabilityConnection::wifi);
//
// Knobs: monitors that cannot be created or started, monitors that report the state once on
// start (as the platform's do), and a hook that runs inside startNotifier (to change the state
// while a monitor starts, without a notice). Thread-safe (one mutex); callbacks run outside it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/NetworkReachability.hpp"

namespace zanthe {

class FakeNetwork : public std::enable_shared_from_this<FakeNetwork> {
 public:
  static std::shared_ptr<FakeNetwork> create(
      ReachabilityConnection connection = ReachabilityConnection::none);

  ReachabilityConnection connection() const;
  // Notifies started monitors when the connection becomes reachable.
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

 private:
  class Monitor;
  FakeNetwork() = default;

  mutable std::mutex mutex_;  // guards the members below
  ReachabilityConnection connection_ = ReachabilityConnection::none;
  bool creationFails_ = false;
  bool startFails_ = false;
  bool reportsOnStart_ = false;
  std::function<void()> onStart_;
  std::size_t created_ = 0;
  std::vector<std::weak_ptr<Monitor>> started_;
};

}  // namespace zanthe
