// LocationSimulator: a location manager whose world is what it is told: fixes, headings and
// beacon sightings fed from code or played back on a timeline, from which it derives region
// events, state answers and ranging as DerivingLocationManager describes. For tests and for hosts
// that replay a recorded track.
//
//   auto sim = LocationSimulator::create(TimerService::system());
//   sim->playTrack(fixes);                       // e.g. the fixes read from a track file
//   sim->feedBeacons({RangedBeacon{.proximityUuid = door, .major = 7, .proximity =
//   Proximity::near}});
//
// Played steps fire on `timers` (a manual timer service in tests), on the callback queue.
#pragma once

#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/DerivingLocationManager.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class LocationSimulator final : public DerivingLocationManager {
 public:
  // One moment of a timeline: `at` seconds after play starts, a fix, a heading or the beacons in
  // sight (all of them; an empty list means none is).
  struct Step {
    double at = 0;
    std::variant<Location, Heading, std::vector<RangedBeacon>> what;
  };

  // `timers` must outlive the simulator.
  static std::shared_ptr<LocationSimulator> create(
      TimerService& timers, std::shared_ptr<Executor> callbackQueue = MainQueue::shared(),
      std::shared_ptr<LocationAuthorization> authorization = nullptr);
  ~LocationSimulator() override;

  void feedLocation(const Location& fix) { receiveLocation(fix); }
  void feedHeading(const Heading& heading) { receiveHeading(heading); }
  void feedBeacons(const std::vector<RangedBeacon>& sightings) { receiveBeacons(sightings); }
  void feedError(const Error& error) { receiveError(error); }

  // Schedules the steps from now; steps with a negative `at` play at once. Adds to what plays.
  void play(const std::vector<Step>& steps);
  // Plays fixes at the spacing of their timestamps, the first one now.
  void playTrack(const std::vector<Location>& fixes);
  // Cancels every step not played yet.
  void stopPlaying();

 private:
  LocationSimulator(TimerService& timers, std::shared_ptr<Executor> callbackQueue,
                    std::shared_ptr<LocationAuthorization> authorization);
  void playNow(const Step& step);

  TimerService& timers_;
  const std::shared_ptr<Executor> timerQueue_;
  std::mutex playMutex_;  // guards pending_
  std::vector<std::unique_ptr<TimerHandle>> pending_;
};

}  // namespace zanthe
