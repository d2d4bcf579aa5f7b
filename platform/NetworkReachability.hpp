// NetworkReachability: tells whether the device can reach the network (or one host over it), and
// calls back when that changes.
//
//   auto monitor = NetworkReachability::create();            // may fail
//   (*monitor)->setWhenReachable([] { ... });  (*monitor)->startNotifier();
//
// `connection()` reads the present state. After `startNotifier()` the monitor reports the state
// once (the reachable callback when reachable, the unreachable one otherwise), then every change
// between the two, until `stopNotifier()` or the release of the monitor. Callbacks run on the
// monitor's callback queue (the main queue unless told otherwise). Set the callbacks before
// starting. Thread-safe: one mutex per monitor guards its callbacks and its notifier state.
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
  static constexpr double kDefaultPollSeconds = 2.0;

  virtual ~NetworkReachability() = default;

  virtual ReachabilityConnection connection() const = 0;
  // Replace the callback for "reachable" / "unreachable"; an empty function removes it.
  virtual void setWhenReachable(std::function<void()> callback) = 0;
  virtual void setWhenUnreachable(std::function<void()> callback) = 0;
  virtual std::expected<void, Error> startNotifier() = 0;
  // After it returns, no callback starts any more (one already running may finish).
  virtual void stopNotifier() = 0;

  // A host name a monitor can be made for: not empty, at most 253 characters, no blanks or
  // slashes.
  static bool isHostName(std::string_view hostName);

  // Reachability on Linux, of the network in general when `hostName` is empty, else of that host
  // (the platform has no per-host routing information without sending traffic, so a host counts
  // as reachable when the network is): reachable while a route leaves through an interface other
  // than loopback (read from /proc/net/route and /proc/net/ipv6_route; any such route counts as
  // "wifi", the platform does not tell radio links apart). Changes are found by a check every
  // `pollSeconds` on `timers`, run on a global queue so that only changes reach the callback
  // queue. Fails when the routing tables cannot be read or `hostName` is no host name.
  static std::expected<std::shared_ptr<NetworkReachability>, Error> create(
      std::string_view hostName = {}, double pollSeconds = kDefaultPollSeconds,
      TimerService& timers = TimerService::system(),
      std::shared_ptr<Executor> callbackQueue = nullptr);
};

// Makes a new monitor per call, for `hostName` or (empty) the network in general: how clients
// that need their own monitor get it.
using NetworkReachabilityFactory =
    std::function<std::expected<std::shared_ptr<NetworkReachability>, Error>(
        std::string_view hostName)>;

}  // namespace zanthe
