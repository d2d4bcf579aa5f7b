/*
 * Hands each check-in to its recorder and keeps a copy in a list only when that fails. A retry
 * swaps the lists out under the mutex, works through them unlocked, and appends what failed again.
 * Whether a kept check-in is recorded again or merely posted depends on its manager still awaiting
 * the check-out.
 */
#include "legacy/rules/checkout/QLPendingEventSaver.hpp"

#include <fmt/format.h>

#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {

constexpr const char* kFireFunction =
    "-[QLZoneCheckInOutAction(Fire) firedByRuleEvaluator:fromRules:]";

void logFailure(const std::string& checkInId, const Error& error) {
  internal::QLRulesLogLine(2, kFireFunction, __LINE__,
                           fmt::format("Could not save the pending event {}: {}; will retry.",
                                       checkInId, error.localizedDescription));
}

// Records each kept check-in again while it is open, and posts the entry alone of one checked out
// meanwhile; those that fail again go back to `kept`.
template <class Pending, class Recorder, class Record, class Post, class IsOpen>
void retry(std::vector<Pending> pending, std::mutex& mutex, std::vector<Pending>& kept,
           Recorder* recorder, Record record, Post post, IsOpen isOpen) {
  // With A checked out meanwhile, B recorded and C failing again, A is only posted, B is dropped
  // and C alone returns to `kept`.
  std::vector<Pending> failed;
  for (auto& each : pending) {
    // Recording a check-in that is already checked out would store a pending event with no
    // check-out left to come, and a later restore would take it for an open visit.
    if (!isOpen(each)) {
      post(*recorder, each);
      continue;
    }
    auto saved = record(*recorder, each);
    if (saved) continue;
    // Logged before the move below, which may leave `checkInId` empty.
    logFailure(each.checkInId, saved.error());
    failed.push_back(std::move(each));
  }
  // Appends instead of assigning, because a `save` on another thread may have kept new check-ins
  // since the swap.
  std::scoped_lock lock(mutex);
  kept.insert(kept.end(), failed.begin(), failed.end());
}

}  // namespace

void QLPendingEventSaver::save(QLCheckInRecorder& recorder, const QLPendingCheckIn& pending) {
  auto saved = recorder.recordCheckIn(pending);
  if (saved) return;
  logFailure(pending.checkInId, saved.error());
  // Locked only now, so a slow store transaction does not block other callers.
  std::scoped_lock lock(mutex_);
  fences_.push_back(pending);
}

void QLPendingEventSaver::save(QLBeaconCheckInRecorder& recorder,
                               const QLPendingBeaconCheckIn& pending) {
  auto saved = recorder.recordBeaconCheckIn(pending);
  if (saved) return;
  logFailure(pending.checkInId, saved.error());
  std::scoped_lock lock(mutex_);
  beacons_.push_back(pending);
}

std::size_t QLPendingEventSaver::retryUnsaved(QLCheckInRecorder* recorder,
                                              const QLRuleFenceCheckOutManager* manager,
                                              QLBeaconCheckInRecorder* beaconRecorder,
                                              const QLBeaconCheckOutManager* beaconManager) {
  std::vector<QLPendingCheckIn> fences;
  std::vector<QLPendingBeaconCheckIn> beacons;
  {
    // The swap takes the contents and empties the member in one locked step, so two overlapping
    // retries cannot both process the same kept check-in.
    std::scoped_lock lock(mutex_);
    if (recorder && manager) fences.swap(fences_);
    if (beaconRecorder && beaconManager) beacons.swap(beacons_);
  }
  if (recorder && manager) {
    // A check-in without a fence counts as not open, so it is posted and not recorded; the beacon
    // branch below treats a missing beacon alike.
    retry(
        std::move(fences), mutex_, fences_, recorder,
        [](QLCheckInRecorder& r, const QLPendingCheckIn& p) { return r.recordCheckIn(p); },
        [](QLCheckInRecorder& r, const QLPendingCheckIn& p) { r.postCheckIn(p); },
        [&](const QLPendingCheckIn& p) { return p.fence && manager->awaitsCheckOut(*p.fence); });
  }
  if (beaconRecorder && beaconManager) {
    retry(
        std::move(beacons), mutex_, beacons_, beaconRecorder,
        [](QLBeaconCheckInRecorder& r, const QLPendingBeaconCheckIn& p) {
          return r.recordBeaconCheckIn(p);
        },
        [](QLBeaconCheckInRecorder& r, const QLPendingBeaconCheckIn& p) {
          r.postBeaconCheckIn(p);
        },
        [&](const QLPendingBeaconCheckIn& p) {
          return p.beacon && beaconManager->awaitsCheckOut(*p.beacon);
        });
  }
  // Counted afresh under the mutex, so it includes a kind skipped above and check-ins kept by a
  // `save` during the retry.
  return unsavedCount();
}

std::size_t QLPendingEventSaver::unsavedCount() const {
  std::scoped_lock lock(mutex_);
  return fences_.size() + beacons_.size();
}

}  // namespace zanthe
