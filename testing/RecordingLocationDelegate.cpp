/*
 * Each callback is formatted into text and passed to add, which appends it under the mutex and
 * then wakes any waitFor. Fixes are also kept whole in a second list. take empties the lines but
 * not the fixes, so waitFor counts lines since the last take, while locations() goes on growing.
 */
#include "testing/RecordingLocationDelegate.hpp"

#include <fmt/format.h>
#include <chrono>
#include <utility>

namespace zanthe {

// Takes the mutex itself, so a caller must not hold it: std::mutex is not recursive.
void RecordingLocationDelegate::add(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  // Wakes every waiter, as several may be waiting for different counts; each checks its own.
  // Notifying after the unlock spares them from waking only to block on the mutex.
  arrived_.notify_all();
}

void RecordingLocationDelegate::didUpdateLocations(LocationManager&,
                                                   const std::vector<Location>& locations) {
  // Each fix is stored before its line is added, so a test woken by that line already finds the
  // fix in locations(). An empty batch leaves no line.
  for (const auto& fix : locations) {
    {
      std::lock_guard lock(mutex_);
      locations_.push_back(fix);
    }
    // The text is rounded, so a latitude of 51.50736 reads 51.5074; compare through locations()
    // when the full value matters.
    add(fmt::format("location {:.4f},{:.4f}", fix.coordinate.latitude, fix.coordinate.longitude));
  }
}

void RecordingLocationDelegate::didUpdateHeading(LocationManager&, const Heading& heading) {
  add(fmt::format("heading {}", heading.magneticHeading));
}

void RecordingLocationDelegate::didFailWithError(LocationManager&, const Error& error) {
  // Only the code is kept, so errors that differ in other fields alone give equal lines.
  add(fmt::format("error {}", error.code));
}

void RecordingLocationDelegate::didChangeAuthorizationStatus(LocationManager&,
                                                             AuthorizationStatus status) {
  add(fmt::format("authorization {}", toString(status)));
}

void RecordingLocationDelegate::didStartMonitoringForRegion(LocationManager&,
                                                            const Region& region) {
  add("start " + identifierOf(region));
}

void RecordingLocationDelegate::monitoringDidFailForRegion(LocationManager&, const Region& region,
                                                           const Error& error) {
  add(fmt::format("fail {} {}", identifierOf(region), error.code));
}

void RecordingLocationDelegate::didDetermineState(LocationManager&, RegionState state,
                                                  const Region& region) {
  add(fmt::format("state {} {}", toString(state), identifierOf(region)));
}

void RecordingLocationDelegate::didEnterRegion(LocationManager&, const Region& region) {
  add("enter " + identifierOf(region));
}

void RecordingLocationDelegate::didExitRegion(LocationManager&, const Region& region) {
  add("exit " + identifierOf(region));
}

void RecordingLocationDelegate::didRangeBeacons(LocationManager&,
                                                const std::vector<RangedBeacon>& beacons,
                                                const BeaconRegion& region) {
  std::string line = "range " + region.identifier;
  for (const auto& b : beacons) {
    // The separating space leads each beacon, so an empty list leaves just "range ID" with no
    // trailing space.
    line += fmt::format(" {}.{}/{}", b.major, b.minor, toString(b.proximity));
  }
  add(std::move(line));
}

void RecordingLocationDelegate::rangingBeaconsDidFailForRegion(LocationManager&,
                                                               const BeaconRegion& region,
                                                               const Error& error) {
  add(fmt::format("rangefail {} {}", region.identifier, error.code));
}

void RecordingLocationDelegate::didPauseLocationUpdates(LocationManager&) {
  add("pause");
}

void RecordingLocationDelegate::didResumeLocationUpdates(LocationManager&) {
  add("resume");
}

std::vector<std::string> RecordingLocationDelegate::take() {
  std::lock_guard lock(mutex_);
  // The exchange leaves a definitely empty list behind, and doing it under the lock means a line
  // arriving meanwhile lands in this batch or the next, never in neither.
  return std::exchange(lines_, {});
}

bool RecordingLocationDelegate::waitFor(std::size_t count, double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  // The count is tested before sleeping, so lines already held return at once, and again on each
  // wake-up and at the timeout. The lock is released while waiting, which lets add append. After
  // take has removed 3 lines, waitFor(1) needs a fourth.
  return arrived_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return lines_.size() >= count; });
}

std::vector<Location> RecordingLocationDelegate::locations() const {
  // Returns a copy, so the caller can walk it while callbacks keep adding fixes.
  std::lock_guard lock(mutex_);
  return locations_;
}

}  // namespace zanthe
