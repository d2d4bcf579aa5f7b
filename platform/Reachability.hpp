// Reachability: watches whether a host can be reached over some network and says so whenever
// that changes.
//
//   auto monitor = Reachability::forHostName("telemetry.example.com");  // nullptr: refused
//   monitor->setReachable([] { flush(); });
//   if (!monitor->start()) log("no monitor");
//
// After `start` the monitor reports the current state once, then each change between reachable
// and unreachable, on the executor it was made with (the main queue by default). Releasing the
// monitor stops it; no callback runs after `stop` or the release has returned, except one that
// was already running.
//
// The Linux form has no per-host routing information without sending traffic, so it watches
// whether any interface other than loopback is up and running, checked every `kPollInterval`
// seconds on the platform's timer (on a global queue; only changes reach the callback queue).
// The fake in testing/ is driven by the test.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/Executor.hpp"

namespace zanthe {

class Reachability {
 public:
  using Callback = std::function<void()>;

  virtual ~Reachability() = default;

  // Replace the callbacks; call before `start`.
  virtual void setReachable(Callback callback) = 0;
  virtual void setUnreachable(Callback callback) = 0;
  // False when the monitor cannot run; it then never calls back.
  virtual bool start() = 0;
  virtual void stop() = 0;

  // Makes a monitor for one host; nullptr for a name that is no host name (empty, blanks,
  // slashes, longer than 253 characters).
  using Factory = std::function<std::unique_ptr<Reachability>(std::string_view hostName)>;

  // The Linux form; callbacks on `callbackQueue` (the main queue when null).
  static std::unique_ptr<Reachability> forHostName(std::string_view hostName,
                                                   std::shared_ptr<Executor> callbackQueue = {});
  static bool isHostName(std::string_view hostName);

  static constexpr double kPollInterval = 5.0;
};

}  // namespace zanthe
