#include "platform/Clock.hpp"

#include <chrono>

namespace zanthe {
namespace {

class SystemClock final : public Clock {
 public:
  Date now() const override {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnixTime(std::chrono::duration<double>(since).count());
  }
  double uptime() const override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
  }
};

}  // namespace

const Clock& Clock::system() {
  // Never destroyed: the timer thread and background queues still read it during exit.
  static const SystemClock& clock = *new SystemClock;
  return clock;
}

}  // namespace zanthe
