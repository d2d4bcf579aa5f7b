// RecordingLocationDelegate: a LocationManagerDelegate that writes every callback down as one
// line of text, so a test compares the whole sequence at once.
//
//   auto events = std::make_shared<RecordingLocationDelegate>();  manager->setDelegate(events);
//   EXPECT_THAT(events->take(), ElementsAre("enter A", "state inside A"));
//
// Lines: "location LAT,LON" (one per fix, 4 decimals), "heading DEG", "error CODE",
// "authorization STATUS", "start ID", "fail ID CODE", "state STATE ID", "enter ID", "exit ID",
// "range ID MAJOR.MINOR/PROXIMITY ..." (the beacons in order, nothing when none),
// "rangefail ID CODE", "pause", "resume". Callbacks may come from any thread: `mutex_` guards the
// lines, and `waitFor` blocks until a given number of lines has arrived.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/LocationManagerDelegate.hpp"

namespace zanthe {

class RecordingLocationDelegate final : public LocationManagerDelegate {
 public:
  void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override;
  void didUpdateHeading(LocationManager&, const Heading& heading) override;
  void didFailWithError(LocationManager&, const Error& error) override;
  void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override;
  void didStartMonitoringForRegion(LocationManager&, const Region& region) override;
  void monitoringDidFailForRegion(LocationManager&, const Region& region,
                                  const Error& error) override;
  void didDetermineState(LocationManager&, RegionState state, const Region& region) override;
  void didEnterRegion(LocationManager&, const Region& region) override;
  void didExitRegion(LocationManager&, const Region& region) override;
  void didRangeBeacons(LocationManager&, const std::vector<RangedBeacon>& beacons,
                       const BeaconRegion& region) override;
  void rangingBeaconsDidFailForRegion(LocationManager&, const BeaconRegion& region,
                                      const Error& error) override;
  void didPauseLocationUpdates(LocationManager&) override;
  void didResumeLocationUpdates(LocationManager&) override;

  // The lines so far, which are then forgotten.
  std::vector<std::string> take();
  // Waits until at least `count` lines are held or `timeoutSeconds` passed; true when they are.
  bool waitFor(std::size_t count, double timeoutSeconds);
  std::vector<Location> locations() const;

 private:
  void add(std::string line);

  mutable std::mutex mutex_;  // guards lines_ and locations_
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  std::vector<Location> locations_;
};

}  // namespace zanthe
