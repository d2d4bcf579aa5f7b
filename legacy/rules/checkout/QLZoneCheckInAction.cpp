/*
 * Carries out a zone's check-in when its rule fires: the entry is posted, the check-in is
 * registered for check-out and stored if the zone wants one, and the host is told. A failed save
 * does not stop the check-in; it is queued and tried again at the next firing or on an explicit
 * retry. The mutex guards the queue and the delegate, and is not held during calls to the
 * recorder, manager or delegate.
 */
#include "legacy/rules/checkout/QLZoneCheckInAction.hpp"

#include <utility>

#include <fmt/format.h>

#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {
constexpr const char* kFireFunction =
    "-[QLZoneCheckInOutAction(Fire) firedByRuleEvaluator:fromRules:]";
}

QLZoneCheckInAction::QLZoneCheckInAction(std::shared_ptr<QLCheckInRecorder> recorder,
                                         std::shared_ptr<QLRuleFenceCheckOutManager> manager,
                                         Zone zone)
    : recorder_(std::move(recorder)), manager_(std::move(manager)), zone_(std::move(zone)) {}

void QLZoneCheckInAction::setDelegate(std::shared_ptr<QLZoneCheckDelegate> delegate) {
  std::scoped_lock lock(mutex_);
  delegate_ = std::move(delegate);
}

void QLZoneCheckInAction::save(const QLPendingCheckIn& pending) {
  auto saved = recorder_->storePendingEvent(pending);
  if (saved) return;
  internal::QLRulesLogLine(2, kFireFunction, __LINE__,
                           fmt::format("Could not save the pending event {}: {}; will retry.",
                                       pending.checkInId, saved.error().localizedDescription));
  std::scoped_lock lock(mutex_);
  unsaved_.push_back(pending);
}

std::size_t QLZoneCheckInAction::retryUnsavedPendingEvents() {
  std::vector<QLPendingCheckIn> retry;
  {
    std::scoped_lock lock(mutex_);
    // Empties the queue first, so save can take the mutex and put failures back, and each check-in
    // is tried once per call. With three queued, one checked out and one failing again, the result
    // is 1.
    retry.swap(unsaved_);
  }
  for (const auto& pending : retry) {
    // A check-in already checked out needs no stored pending event any more.
    if (pending.fence && !manager_->isFenceCheckedIn(*pending.fence)) continue;
    save(pending);
  }
  std::scoped_lock lock(mutex_);
  return unsaved_.size();
}

std::string QLZoneCheckInAction::fire(const std::shared_ptr<const QLRuleFence>& fence,
                                      const Location& location) {
  retryUnsavedPendingEvents();
  const QLPendingCheckIn pending{.checkInId = Uuid::random().toString(),
                                 .fence = fence,
                                 .zoneId = zone_.zoneId,
                                 .zoneName = zone_.zoneName,
                                 .entryTimestamp = location.timestamp,
                                 .lastLocation = location};
  recorder_->postCheckIn(pending);
  if (zone_.checkOut) {
    // Held before the save, so a retry can tell that the check-in is still open.
    manager_->addPendingCheckOut(pending);
    save(pending);
  }
  std::shared_ptr<QLZoneCheckDelegate> delegate;
  {
    std::scoped_lock lock(mutex_);
    // Copied so the delegate stays alive during the call and may itself call setDelegate without
    // deadlock.
    delegate = delegate_;
  }
  if (delegate && zone_.notifyApplication)
    delegate->didCheckIntoFence(pending, location, zone_.checkOut);
  return pending.checkInId;
}

}  // namespace zanthe
