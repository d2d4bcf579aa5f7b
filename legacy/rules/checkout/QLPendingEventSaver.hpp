// QLPendingEventSaver: stores the pending event of a check-in through its recorder and, when the
// save fails, keeps the check-in to save it again, so a restart after a later success still finds
// the check-in awaiting its check-out.
//
//   saver.save(*recorder, pending);                       // logs and keeps it when the save fails
//   saver.retryUnsaved(*recorder, *fenceManager, ...);    // before the next firing
//
// Fence and beacon check-ins are kept apart, as their recorders are. A kept check-in that has been
// checked out meanwhile needs no stored event any more and is dropped at the next retry.
// Owner: `mutex_` guards the kept check-ins; the recorders are called without it held.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "legacy/rules/checkout/QLBeaconCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLCheckInRecorder.hpp"

namespace zanthe {

class QLRuleFenceCheckOutManager;
class QLBeaconCheckOutManager;

class QLPendingEventSaver {
 public:
  void save(QLCheckInRecorder& recorder, const QLPendingCheckIn& pending);
  void save(QLBeaconCheckInRecorder& recorder, const QLPendingBeaconCheckIn& pending);

  // Saves the kept check-ins again, each through its recorder while its manager still holds it
  // (a null recorder or manager keeps that kind as it is); the number still unsaved.
  std::size_t retryUnsaved(QLCheckInRecorder* recorder, const QLRuleFenceCheckOutManager* manager,
                           QLBeaconCheckInRecorder* beaconRecorder,
                           const QLBeaconCheckOutManager* beaconManager);

  std::size_t unsavedCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<QLPendingCheckIn> fences_;
  std::vector<QLPendingBeaconCheckIn> beacons_;
};

}  // namespace zanthe
