// NetworkReachability: tells whether the device can reach the network, and calls back when it
// becomes reachable.
//
//   auto monitor = NetworkReachability::create();            // may fail
//   (*monitor)->setWhenReachable([] { ... });  (*monitor)->startNotifier();
//
// `connection()` reads the present state. After `startNotifier()` the monitor reports the state
// once (the reachable callback runs when it is reachable), then on every change to reachable,
// until `stopNotifier()`. Callbacks run on the monitor's callback queue (the main queue unless
// told otherwise). Set the callback before starting. Thread-safe: one mutex per monitor guards
// its callback and its notifier state.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

enum class ReachabilityConnection { none, wifi, cellular };

std::string_view toString(ReachabilityConnection connection);
std::optional<ReachabilityConnection> reachabilityConnectionFromString(std::string_view text);

class NetworkReachability {
 public:
  virtual ~NetworkReachability() = default;

  virtual ReachabilityConnection connection() const = 0;
  // Replaces the callback for "reachable"; an empty function removes it.
  virtual void setWhenReachable(std::function<void()> callback) = 0;
  virtual std::expected<void, Error> startNotifier() = 0;
  // After it returns, no callback starts any more (one already running may finish).
  virtual void stopNotifier() = 0;

  // General internet reachability on Linux: reachable while a route leaves through an interface
  // other than loopback (read from /proc/net/route and /proc/net/ipv6_route; any such route counts
  // as "wifi", the platform does not tell radio links apart). Changes are found by a check every
  // `pollSeconds` on `timers`. Fails when the routing tables cannot be read.
  static std::expected<std::shared_ptr<NetworkReachability>, Error> create(
      double pollSeconds = 2.0, TimerService& timers = TimerService::system(),
      std::shared_ptr<Executor> callbackQueue = nullptr);
};

// Makes a new monitor per call: how clients that need one monitor per wait get theirs.
using NetworkReachabilityFactory =
    std::function<std::expected<std::shared_ptr<NetworkReachability>, Error>()>;

}  // namespace zanthe
