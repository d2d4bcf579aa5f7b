// QLPLocationPoller: one position at least as accurate as asked, either through a handler or by
// waiting for it. The location poller answers it from the location sensor; the engine offers the
// same operations and forwards them to its poller.
//
//   auto poll = poller.beginPollCurrentLocationToAccuracy(50, [](const Location& fix) { ... });
//   poller.cancelPoll(poll);                                      // if no longer wanted
//   std::optional<Location> fix = poller.pollCurrentLocationToAccuracy(50);   // waits
//
// The handler runs once. The waiting form answers nothing when it gives up; it must not be called
// on the thread that delivers the fixes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Location.hpp"

namespace zanthe {

class QLPLocationPoller {
 public:
  using PollToken = std::uint64_t;

  virtual ~QLPLocationPoller() = default;

  // `accuracy` in metres.
  virtual PollToken beginPollCurrentLocationToAccuracy(
      double accuracy, std::function<void(const Location&)> handler) = 0;
  virtual std::optional<Location> pollCurrentLocationToAccuracy(double accuracy) = 0;
  // An unknown or finished token changes nothing.
  virtual void cancelPoll(PollToken token) = 0;
};

}  // namespace zanthe
