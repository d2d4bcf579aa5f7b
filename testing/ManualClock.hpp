// ManualClock: a Clock that moves only when a test says so.
//
//   ManualClock clock;            // now() == 2020-01-01T00:00:00Z, uptime() == 1000
//   clock.advance(30);            // both move by 30 seconds
//
// `setNow` moves wall time alone (as a user changing the device's clock would); uptime never
// goes backwards. Safe to read and move from any thread.
#pragma once

#include <mutex>

#include "platform/Clock.hpp"

namespace zanthe {

class ManualClock final : public Clock {
 public:
  static constexpr Date kDefaultStart = Date::fromUnixTime(1577836800.0);  // 2020-01-01Z
  static constexpr double kDefaultUptime = 1000.0;

  explicit ManualClock(Date start = kDefaultStart, double uptime = kDefaultUptime);

  Date now() const override;
  double uptime() const override;

  // REQUIRES: seconds >= 0.
  void advance(double seconds);
  void setNow(Date now);

 private:
  mutable std::mutex mutex_;  // guards now_ and uptime_
  Date now_;
  double uptime_;
};

}  // namespace zanthe
