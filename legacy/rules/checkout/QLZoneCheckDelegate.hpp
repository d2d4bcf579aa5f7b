// QLZoneCheckDelegate: the host's side of a fence check-in and check-out, as the notification
// action tells it.
//
//   class HostDelegate : public QLZoneCheckDelegate { ... };
//
// Called on the thread that made the decision (the engine's queue); an implementation hops to
// the host's queue itself.
#pragma once

#include <cstdint>

#include "legacy/rules/checkout/QLPendingCheckIn.hpp"

namespace zanthe {

class QLZoneCheckDelegate {
 public:
  virtual ~QLZoneCheckDelegate() = default;

  virtual void didCheckIntoFence(const QLPendingCheckIn& checkIn, const Location& location,
                                 bool willCheckOut) = 0;
  // `durationMinutes`: whole minutes between check-in and check-out, never negative.
  virtual void didCheckOutFromFence(const QLPendingCheckIn& checkIn, Date date,
                                    std::int64_t durationMinutes) = 0;
};

}  // namespace zanthe
