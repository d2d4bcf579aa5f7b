/*
 * Keeps the open polls in a map by token, each pairing an accuracy requirement on the sensor with
 * an observer of its location. Observed locations go through observe, which on a match closes the
 * poll through cancelPoll before running its handler. The waiting form builds on the handler form,
 * with a timer competing to finish first.
 */
#include "legacy/engine/QLLocationPoller.hpp"

#include <condition_variable>

#include "platform/GlobalQueue.hpp"

namespace zanthe {

QLLocationPoller::QLLocationPoller(
    std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor, Settings settings,
    TimerService& timers, std::shared_ptr<Executor> timeoutQueue)
    : locationSensor_(std::move(locationSensor)),
      settings_(settings),
      timers_(timers),
      timeoutQueue_(std::move(timeoutQueue)) {}

QLLocationPoller::QLLocationPoller(
    std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor)
    : QLLocationPoller(std::move(locationSensor), Settings{}, TimerService::system(),
                       globalQueue()) {}

QLLocationPoller::~QLLocationPoller() {
  // cancelPoll locks this mutex again, which works only because it is recursive.
  std::lock_guard lock(pollingMutex_);
  while (!polls_.empty()) cancelPoll(polls_.begin()->first);
}

QLLocationPoller::PollToken QLLocationPoller::beginPollCurrentLocationToAccuracy(
    double accuracy, std::function<void(const Location&)> handler) {
  std::lock_guard lock(pollingMutex_);
  const PollToken token = nextToken_++;
  // Recorded before observing: the present location may satisfy the poll at once, and the
  // cancel that follows must find the requirement to give it back.
  polls_[token] =
      Poll{accuracy, locationSensor_->requireWithAccuracy(accuracy), nullptr, std::move(handler)};
  auto observation = locationSensor_->location().addObserver(
      true,
      [this, token](const auto&, const std::optional<Location>& now) { observe(token, now); });
  // When the present location satisfied the poll inside addObserver, observe has already erased
  // the entry, which held no observation to remove yet. The observer is then removed here instead.
  if (auto poll = polls_.find(token); poll != polls_.end()) {
    poll->second.observation = std::move(observation);
  } else {
    locationSensor_->location().removeBlockKVObservation(observation);
  }
  return token;
}

void QLLocationPoller::observe(PollToken token, const std::optional<Location>& location) {
  std::function<void(const Location&)> handler;
  {
    std::lock_guard lock(pollingMutex_);
    auto poll = polls_.find(token);
    if (poll == polls_.end() || !location) return;
    if (location->coordinate.latitude == 0 && location->coordinate.longitude == 0) return;
    // A negative accuracy marks a fix without a valid coordinate.
    const double accuracy = location->horizontalAccuracy;
    // The negated comparison rejects NaN too: with 50 asked, 50 passes, while 50.1, -1 and NaN
    // leave the poll open.
    if (accuracy < 0 || !(accuracy <= poll->second.accuracy)) return;
    // Taken out first, since cancelPoll destroys the entry.
    handler = std::move(poll->second.handler);
    cancelPoll(token);
  }
  if (handler) handler(*location);
}

void QLLocationPoller::cancelPoll(PollToken token) {
  std::lock_guard lock(pollingMutex_);
  auto poll = polls_.find(token);
  if (poll == polls_.end()) return;
  // The entry leaves the map before the sensor is called, so a nested or repeated cancel finds
  // nothing and the requirement is released once.
  Poll ended = std::move(poll->second);
  polls_.erase(poll);
  if (ended.observation) locationSensor_->location().removeBlockKVObservation(ended.observation);
  locationSensor_->releaseRequirement(ended.requirement);
}

std::optional<Location> QLLocationPoller::pollCurrentLocationToAccuracy(double accuracy) {
  struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<Location> location;
  };
  // Shared with both callbacks, so a time-out that fires late still finds valid state after this
  // call has returned.
  auto wait = std::make_shared<Wait>();
  auto finish = [wait](std::optional<Location> location) {
    {
      std::lock_guard lock(wait->mutex);
      if (wait->finished) return;
      wait->finished = true;
      wait->location = std::move(location);
    }
    wait->done.notify_all();
  };
  const PollToken token =
      beginPollCurrentLocationToAccuracy(accuracy, [finish](const Location& fix) { finish(fix); });
  auto timeout = timers_.schedule(settings_.pollTimeoutSeconds, std::nullopt, timeoutQueue_,
                                  [finish] { finish(std::nullopt); });
  std::unique_lock lock(wait->mutex);
  wait->done.wait(lock, [&] { return wait->finished; });
  // Released before cancelPoll takes pollingMutex_, because a present fix that satisfies the poll
  // during begin locks the two in the opposite order.
  lock.unlock();
  timeout->cancel();
  cancelPoll(token);  // after a time-out the poll is still open
  return wait->location;
}

std::size_t QLLocationPoller::openPollCount() const {
  std::lock_guard lock(pollingMutex_);
  return polls_.size();
}

}  // namespace zanthe
