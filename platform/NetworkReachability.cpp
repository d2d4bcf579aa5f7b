/*
 * Judges reachability by whether the kernel's routing tables name an interface other than
 * loopback, and turns repeated looks at them into change callbacks. A timer runs each check on a
 * global queue; a check that finds a new state posts a task to the callback queue, and that task
 * picks the callback to run. One mutex guards the state the three share. A generation number,
 * raised at every start and stop, lets checks and tasks left from an earlier run recognise that
 * they are stale.
 */
#include "platform/NetworkReachability.hpp"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

#include "platform/GlobalQueue.hpp"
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
  // Without this the IPv4 header's first word would pass for an interface name and the network
  // would always look reachable.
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

bool routingTablesReadable() {
  // This tests whether each optional holds a value, not the value itself: a readable table without
  // an outside route still counts, and one readable table is enough.
  return hasOutsideRoute(kIpv4Routes, false) || hasOutsideRoute(kIpv6Routes, true);
}

Error unreadableTables() {
  return Error{kDomain, 1, "The routing tables cannot be read."};
}

class LinuxReachability final : public NetworkReachability,
                                public std::enable_shared_from_this<LinuxReachability> {
 public:
  LinuxReachability(double pollSeconds, TimerService& timers, std::shared_ptr<Executor> queue)
      : pollSeconds_(pollSeconds), timers_(timers), queue_(std::move(queue)) {}

  // Destroying the monitor cancels its timer. Pending lambdas hold weak pointers, so they do not
  // delay this.
  ~LinuxReachability() override { stopNotifier(); }

  ReachabilityConnection connection() const override {
    const auto v4 = hasOutsideRoute(kIpv4Routes, false);
    const auto v6 = hasOutsideRoute(kIpv6Routes, true);
    // A table that cannot be read counts as having no outside route, so this never fails and
    // cellular is never returned.
    return (v4.value_or(false) || v6.value_or(false)) ? ReachabilityConnection::wifi
                                                      : ReachabilityConnection::none;
  }

  void setWhenReachable(std::function<void()> callback) override {
    std::lock_guard lock(mutex_);
    reachable_ = std::move(callback);
  }

  void setWhenUnreachable(std::function<void()> callback) override {
    std::lock_guard lock(mutex_);
    unreachable_ = std::move(callback);
  }

  std::expected<void, Error> startNotifier() override {
    if (!routingTablesReadable()) return std::unexpected(unreadableTables());
    std::lock_guard lock(mutex_);
    // Starting twice keeps the running timer and does not report the state again.
    if (timer_) return {};
    ++generation_;
    // An empty optional equals neither true nor false, so the first check after a start always
    // reports.
    wasReachable_ = std::nullopt;
    // A strong pointer here would form a cycle, since the monitor owns the timer, and the
    // destructor would never run.
    std::weak_ptr<LinuxReachability> weak = weak_from_this();
    const auto generation = generation_;
    // The first check runs at once: the state is reported once after starting. The checks run
    // on a global queue, so a callback queue nobody pumps does not collect a task per check.
    timer_ = timers_.schedule(0.0, pollSeconds_, globalQueue(QualityOfService::utility),
                              [weak, generation] {
                                if (auto self = weak.lock()) self->check(generation);
                              });
    return {};
  }

  void stopNotifier() override {
    std::unique_ptr<TimerHandle> timer;
    {
      std::lock_guard lock(mutex_);
      timer = std::move(timer_);
      // Cancelling does not recall work already queued; the new number makes it return early.
      ++generation_;
    }
    timer.reset();  // cancels, outside the lock
  }

 private:
  void check(unsigned generation) {
    // The tables are read before the lock is taken, so file access does not hold up the setters.
    const bool reachable = connection() != ReachabilityConnection::none;
    {
      std::lock_guard lock(mutex_);
      // Readings of true, true, false, true give three reports: reachable, unreachable, reachable.
      // Comparing and storing under one lock keeps overlapping checks from reporting the same
      // change twice.
      if (generation != generation_ || wasReachable_ == reachable) return;
      wasReachable_ = reachable;
    }
    queue_->async([weak = weak_from_this(), generation, reachable] {
      auto self = weak.lock();
      if (!self) return;
      std::function<void()> callback;
      {
        std::lock_guard lock(self->mutex_);
        // Checked again because the notifier may have been stopped while this task waited in the
        // queue.
        if (generation != self->generation_) return;
        callback = reachable ? self->reachable_ : self->unreachable_;
      }
      // Runs a copy without the lock, so the callback may itself replace callbacks or stop the
      // notifier; the mutex is not recursive.
      if (callback) callback();
    });
  }

  const double pollSeconds_;
  TimerService& timers_;
  const std::shared_ptr<Executor> queue_;
  mutable std::mutex mutex_;  // guards the members below
  std::function<void()> reachable_;
  std::function<void()> unreachable_;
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
    // Matching goes through toString, so the two agree; it is exact, and "WiFi" gives nothing. A
    // new enumerator must join the list above to be found.
    if (toString(c) == text) return c;
  }
  return std::nullopt;
}

bool NetworkReachability::isHostName(std::string_view hostName) {
  if (hostName.empty() || hostName.size() > 253) return false;
  for (const char c : hostName) {
    if (c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

std::expected<std::shared_ptr<NetworkReachability>, Error> NetworkReachability::create(
    std::string_view hostName, double pollSeconds, TimerService& timers,
    std::shared_ptr<Executor> callbackQueue) {
  // An empty name means the network in general. Any other name is only validated, not passed to
  // the monitor.
  if (!hostName.empty() && !isHostName(hostName)) {
    return std::unexpected(Error{kDomain, 2, "No host name to watch."});
  }
  if (!routingTablesReadable()) return std::unexpected(unreadableTables());
  // Written as a negation so that NaN, like zero and negative values, falls back to the default.
  if (!(pollSeconds > 0)) pollSeconds = kDefaultPollSeconds;
  if (!callbackQueue) callbackQueue = MainQueue::shared();
  // Shared ownership is required: weak_from_this yields a usable pointer only for an object held
  // by a shared_ptr.
  return std::make_shared<LinuxReachability>(pollSeconds, timers, std::move(callbackQueue));
}

}  // namespace zanthe
