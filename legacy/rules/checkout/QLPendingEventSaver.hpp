// QLPendingEventSaver: records a check-in that awaits its check-out through its recorder (the
// pending event and the entry notification in one store transaction, the entry posted once that
// has committed) and, when the transaction fails, keeps the check-in to record it again, so a
// restart after a later success still finds the check-in awaiting its check-out and the entry
// is posted exactly once it is stored.
//
//   saver.save(*recorder, pending);                       // logs and keeps it when it fails
//   saver.retryUnsaved(*recorder, *fenceManager, ...);    // before the next firing
//
// Fence and beacon check-ins are kept apart, as their recorders are. A kept check-in that has been
// checked out meanwhile needs no stored pending event any more: the next retry only posts its
// entry, so the visit still has one.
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
