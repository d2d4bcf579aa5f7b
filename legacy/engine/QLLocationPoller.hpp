// QLLocationPoller: one position at least as accurate as asked, from the location sensor, either
// through a handler or by waiting for it. While a poll is open it holds an accuracy requirement
// on the sensor, so the sensor runs at (at least) that accuracy; the requirement is given back as
// soon as a fix satisfies the poll or the poll is cancelled.
//
//   auto poll = poller.beginPollCurrentLocationToAccuracy(50, [](const Location& fix) { ... });
//   poller.cancelPoll(poll);                                     // if no longer wanted
//   std::optional<Location> fix = poller.pollCurrentLocationToAccuracy(50);  // waits
//
// A fix at latitude 0 and longitude 0, or with a negative (invalid) horizontal accuracy, never
// satisfies a poll; one whose horizontal accuracy is at most the asked accuracy does, the sensor's
// present location included. The handler runs once, on the thread that delivered the fix (the
// sensors queue; at once, on the caller's thread, when the present location already satisfies it),
// after the poll was cancelled.
//
// The waiting form gives up after its time-out (default kDefaultPollTimeoutSeconds), measured on
// the given TimerService, and answers nothing then. It must not be called on the thread that
// delivers the sensor's fixes.
//
// Threads: `pollingMutex_` (recursive, so a handler may begin or cancel polls) guards the polls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "legacy/engine/QLPLocationPoller.hpp"
#include "legacy/engine/QLPVariableAccuracyLocationSensor.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class QLLocationPoller final : public QLPLocationPoller {
 public:
  static constexpr double kDefaultPollTimeoutSeconds = 60;

  struct Settings {
    double pollTimeoutSeconds = kDefaultPollTimeoutSeconds;
  };

  // `timers` must outlive the poller; time-outs fire on `timeoutQueue`.
  QLLocationPoller(std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor,
                   Settings settings, TimerService& timers, std::shared_ptr<Executor> timeoutQueue);
  explicit QLLocationPoller(std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor);
  ~QLLocationPoller() override;

  PollToken beginPollCurrentLocationToAccuracy(
      double accuracy, std::function<void(const Location&)> handler) override;
  std::optional<Location> pollCurrentLocationToAccuracy(double accuracy) override;
  void cancelPoll(PollToken token) override;

  std::size_t openPollCount() const;
  const std::shared_ptr<QLPVariableAccuracyLocationSensor>& locationSensor() const {
    return locationSensor_;
  }

 private:
  struct Poll {
    double accuracy = 0;
    std::shared_ptr<QLRequirementToken> requirement;
    std::shared_ptr<QLKVObservation> observation;
    std::function<void(const Location&)> handler;
  };
  void observe(PollToken token, const std::optional<Location>& location);

  const std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor_;
  const Settings settings_;
  TimerService& timers_;
  const std::shared_ptr<Executor> timeoutQueue_;
  mutable std::recursive_mutex pollingMutex_;  // guards nextToken_ and polls_
  PollToken nextToken_ = 1;
  std::map<PollToken, Poll> polls_;
};

}  // namespace zanthe
