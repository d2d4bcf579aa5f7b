#include "platform/NetworkReachability.hpp"

#include <array>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/MainQueue.hpp"

namespace zanthe {

namespace {

constexpr const char* kIpv4Routes = "/proc/net/route";
constexpr const char* kIpv6Routes = "/proc/net/ipv6_route";
constexpr const char* kDomain = "NetworkReachability";

// Whether the table names an interface other than loopback; none when it cannot be read.
// IPv4: the interface is the first column, after a header line; IPv6: the last column.
std::optional<bool> hasOutsideRoute(const char* path, bool interfaceIsLast) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  if (!interfaceIsLast) std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    std::string name;
    if (!interfaceIsLast) {
      fields >> name;
    } else {
      while (fields >> field) name = field;
    }
    if (!name.empty() && name != "lo") return true;
  }
  return false;
}

class LinuxReachability final : public NetworkReachability,
                                public std::enable_shared_from_this<LinuxReachability> {
 public:
  LinuxReachability(double pollSeconds, TimerService& timers, std::shared_ptr<Executor> queue)
      : pollSeconds_(pollSeconds), timers_(timers), queue_(std::move(queue)) {}

  ReachabilityConnection connection() const override {
    const auto v4 = hasOutsideRoute(kIpv4Routes, false);
    const auto v6 = hasOutsideRoute(kIpv6Routes, true);
    return (v4.value_or(false) || v6.value_or(false)) ? ReachabilityConnection::wifi
                                                      : ReachabilityConnection::none;
  }

  void setWhenReachable(std::function<void()> callback) override {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
  }

  std::expected<void, Error> startNotifier() override {
    if (!hasOutsideRoute(kIpv4Routes, false) && !hasOutsideRoute(kIpv6Routes, true)) {
      return std::unexpected(Error{kDomain, 1, "The routing tables cannot be read."});
    }
    std::lock_guard lock(mutex_);
    if (timer_) return {};
    ++generation_;
    wasReachable_ = std::nullopt;
    std::weak_ptr<LinuxReachability> weak = weak_from_this();
    const auto generation = generation_;
    // The first check runs at once: the state is reported once after starting.
    timer_ = timers_.schedule(0.0, pollSeconds_, queue_, [weak, generation] {
      if (auto self = weak.lock()) self->check(generation);
    });
    return {};
  }

  void stopNotifier() override {
    std::unique_ptr<TimerHandle> timer;
    {
      std::lock_guard lock(mutex_);
      timer = std::move(timer_);
      ++generation_;
    }
  }

 private:
  void check(unsigned generation) {
    const bool reachable = connection() != ReachabilityConnection::none;
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
      const bool becameReachable = reachable && wasReachable_ != true;
      wasReachable_ = reachable;
      if (becameReachable) callback = callback_;
    }
    if (callback) callback();
  }

  const double pollSeconds_;
  TimerService& timers_;
  const std::shared_ptr<Executor> queue_;
  mutable std::mutex mutex_;  // guards the members below
  std::function<void()> callback_;
  std::unique_ptr<TimerHandle> timer_;
  std::optional<bool> wasReachable_;
  unsigned generation_ = 0;
};

}  // namespace

std::string_view toString(ReachabilityConnection connection) {
  switch (connection) {
    case ReachabilityConnection::none:
      return "none";
    case ReachabilityConnection::wifi:
      return "wifi";
    case ReachabilityConnection::cellular:
      return "cellular";
  }
  return "none";
}

std::optional<ReachabilityConnection> reachabilityConnectionFromString(std::string_view text) {
  for (auto c : {ReachabilityConnection::none, ReachabilityConnection::wifi,
                 ReachabilityConnection::cellular}) {
    if (toString(c) == text) return c;
  }
  return std::nullopt;
}

std::expected<std::shared_ptr<NetworkReachability>, Error> NetworkReachability::create(
    double pollSeconds, TimerService& timers, std::shared_ptr<Executor> callbackQueue) {
  if (!hasOutsideRoute(kIpv4Routes, false) && !hasOutsideRoute(kIpv6Routes, true)) {
    return std::unexpected(Error{kDomain, 1, "The routing tables cannot be read."});
  }
  if (!(pollSeconds > 0)) pollSeconds = 2.0;
  if (!callbackQueue) callbackQueue = MainQueue::shared();
  return std::make_shared<LinuxReachability>(pollSeconds, timers, std::move(callbackQueue));
}

}  // namespace zanthe
