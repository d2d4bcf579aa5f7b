/*
 * Plays a timeline into the manager's own input path: play sets one timer per step on the callback
 * queue, and the timer's block hands its fix, heading or beacon list to the receive method for
 * that kind. playTrack turns timestamps into offsets and goes through play. The timer handles sit
 * in pending_ under playMutex_, from which stopPlaying takes them to cancel.
 */
#include "platform/LocationSimulator.hpp"

#include <algorithm>

namespace zanthe {

std::shared_ptr<LocationSimulator> LocationSimulator::create(
    TimerService& timers, std::shared_ptr<Executor> callbackQueue,
    std::shared_ptr<LocationAuthorization> authorization) {
  // make_shared cannot reach the private constructor; shared ownership is what lets weak_from_this
  // work in play.
  return std::shared_ptr<LocationSimulator>(
      new LocationSimulator(timers, std::move(callbackQueue), std::move(authorization)));
}

// The base gets a copy of callbackQueue and the member moves it: bases are initialised first, so a
// move in the base call would leave timerQueue_ null.
LocationSimulator::LocationSimulator(TimerService& timers, std::shared_ptr<Executor> callbackQueue,
                                     std::shared_ptr<LocationAuthorization> authorization)
    : DerivingLocationManager(callbackQueue, std::move(authorization)),
      timers_(timers),
      timerQueue_(std::move(callbackQueue)) {}

LocationSimulator::~LocationSimulator() {
  stopPlaying();
}

void LocationSimulator::playNow(const Step& step) {
  std::visit(
      [&](const auto& what) {
        using T = std::decay_t<decltype(what)>;
        if constexpr (std::is_same_v<T, Location>) {
          receiveLocation(what);
        } else if constexpr (std::is_same_v<T, Heading>) {
          receiveHeading(what);
        } else {
          receiveBeacons(what);
        }
      },
      step.what);
}

void LocationSimulator::play(const std::vector<Step>& steps) {
  std::lock_guard lock(playMutex_);
  std::erase_if(pending_, [](const auto& h) { return h->isCancelled(); });
  for (const auto& step : steps) {
    // A block may already be queued when the simulator goes away, hence the weak reference.
    pending_.push_back(timers_.schedule(std::max(0.0, step.at), std::nullopt, timerQueue_,
                                        [self = weak_from_this(), step] {
                                          if (auto manager = self.lock())
                                            static_cast<LocationSimulator&>(*manager).playNow(step);
                                        }));
  }
}

void LocationSimulator::playTrack(const std::vector<Location>& fixes) {
  if (fixes.empty()) return;
  std::vector<Step> steps;
  const Date start = fixes.front().timestamp;
  // Fixes stamped 100, 102 and 105 s get offsets 0, 2 and 5; one stamped before the first gets a
  // negative offset, which play raises to 0.
  for (const auto& fix : fixes) steps.push_back(Step{fix.timestamp.timeIntervalSince(start), fix});
  play(steps);
}

void LocationSimulator::stopPlaying() {
  std::vector<std::unique_ptr<TimerHandle>> cancelled;
  {
    std::lock_guard lock(playMutex_);
    // Swapped out so that cancel runs without playMutex_ held.
    cancelled.swap(pending_);
  }
  for (auto& handle : cancelled) handle->cancel();
}

}  // namespace zanthe
