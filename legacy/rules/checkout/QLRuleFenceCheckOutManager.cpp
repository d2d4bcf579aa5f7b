/*
 * Decides when a fence check-in has ended, from three sources: location fixes, region sensor
 * reports and a restore against a new rule set. The first two pick the fences left while holding
 * `mutex_`, copy them out, and complete them after releasing it. All three end in the abstract
 * manager's `checkOut`, which calls back into `willCheckOut` to record the exit.
 */
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/rules/checkout/QLDwellTime.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

namespace {

constexpr const char* kRestoreFunction =
    "-[QLFenceCheckOutManager processCachedPendingCheckOutWithRuleSetState:completionHandler:]";

}  // namespace

// Bases are initialised before members, so `settings.currentLocation` is read before `settings` is
// moved into `settings_`.
QLRuleFenceCheckOutManager::QLRuleFenceCheckOutManager(std::shared_ptr<QLCheckInRecorder> recorder,
                                                       std::shared_ptr<const Clock> clock,
                                                       Settings settings)
    : QLAbstractCheckOutManager(*this, std::move(clock), settings.currentLocation, true),
      recorder_(std::move(recorder)),
      settings_(std::move(settings)) {}

void QLRuleFenceCheckOutManager::startObservingCheckCriterion() {
  std::scoped_lock lock(mutex_);
  observing_ = true;
}

// A fix already being judged finishes first, since both take `mutex_`; the check-outs it found may
// still complete after this returns.
void QLRuleFenceCheckOutManager::stopObservingCheckCriterion() {
  std::scoped_lock lock(mutex_);
  observing_ = false;
}

bool QLRuleFenceCheckOutManager::isObservingCheckCriterion() const {
  std::scoped_lock lock(mutex_);
  return observing_;
}

bool QLRuleFenceCheckOutManager::isFenceCheckedIn(const QLFence& fence) const {
  return holdsCheckIn(fence.ID());
}

bool QLRuleFenceCheckOutManager::awaitsCheckOut(const QLFence& fence) const {
  return awaitsCheckIn(fence.ID());
}

std::size_t QLRuleFenceCheckOutManager::evaluationWindowSize() const {
  std::scoped_lock lock(mutex_);
  return circles_.size();
}

// Takes the earlier of the two dates so that the check-in's own fix still counts: an entry at 100
// s with a fix at 97 s gives 97, with a fix at 103 s it gives 100.
Date QLRuleFenceCheckOutManager::judgedFrom(const QLPendingCheckIn& pending) {
  if (pending.lastLocation)
    return std::min(pending.entryTimestamp, pending.lastLocation->timestamp);
  return pending.entryTimestamp;
}

QLFenceExit QLRuleFenceCheckOutManager::exitFor(const QLPendingCheckIn& pending,
                                                const Location& location, double distanceAtExit,
                                                double distanceRequired) const {
  // Dwell runs from the entry itself, not from `judgedFrom`, so a fix slightly older than the
  // entry gives 0.
  return QLFenceExit{.spatialObjectId = pending.fenceId(),
                     .name = pending.fenceName(),
                     .locations = {location},
                     .dwellTime = QLDwellSeconds(pending.entryTimestamp, location.timestamp),
                     .distanceAtExit = static_cast<float>(distanceAtExit),
                     .distanceRequired = static_cast<float>(distanceRequired)};
}

void QLRuleFenceCheckOutManager::locationUpdated(const Location& location) {
  // A negative accuracy becomes a radius of 0, which judges the fix as a bare point.
  const QLCircle device(QLPoint(location.coordinate), std::max(0.0, location.horizontalAccuracy));
  const QLPoint point(location.coordinate);
  // Engine and distance are read once, before locking, so one fix is judged by the same values for
  // every fence even if the configuration changes meanwhile.
  const bool native = settings_.triggerEngine() == 1;
  const double required = settings_.checkoutDistanceAccuracy();
  struct Leaving {
    QLPendingCheckIn pending;
    QLFenceExit exit;
    double distance;  // from the device circle; the report's, for the default engine
  };
  // Exits are collected as copies and completed after the loop: `checkOut` drops the check-in from
  // the map being walked here, and its callbacks must run without the mutex.
  std::vector<Leaving> leaving;
  {
    std::scoped_lock lock(mutex_);
    // An ignored fix neither becomes `lastFix_` nor enters the window.
    if (!observing_) return;
    lastFix_ = location;
    if (!native) {
      // Fixes 1 to 5 are stored and end here; fix 6 pushes out fix 1, so fixes 2 to 6 are the
      // first set judged. The native engine leaves the window untouched.
      if (circles_.size() < kEvaluationWindow) {
        circles_.emplace_back(device, location.timestamp);
        return;
      }
      circles_.pop_front();
      circles_.emplace_back(device, location.timestamp);
    }
    for (const auto& [id, pending] : pendingCheckOuts_.held()) {
      const auto& geometry = pending.fence ? pending.fence->geometry() : nullptr;
      // Without a geometry there is nothing to measure, so the check-in stays held.
      if (!geometry) continue;
      if (native) {
        if (location.timestamp < judgedFrom(pending)) continue;
        // A circle touching the fence is not an exit, even if the configured distance is 0.
        if (device.intersects(*geometry)) continue;
        const double distance = device.distanceTo(*geometry);
        if (distance < settings_.nativeCheckoutDistance) continue;
        QLSessionLogger::logData(
            fmt::format("SDK_NativeFence_Checkout,{},{},{:.1f}, {:.1f}", pending.fenceName(),
                        pending.fenceId(), settings_.nativeCheckoutDistance, distance),
            QLSessionLogger::kSDKLogSuffix, settings_.installRef, true);
        leaving.push_back({pending, exitFor(pending, location, distance, required), distance});
        continue;
      }
      const Date from = judgedFrom(pending);
      // One circle older than the check-in blocks the verdict. Judged from 100 s, a window of 90,
      // 95, 105, 110 and 115 s is skipped; two more fixes push out 90 and 95, and the fence can
      // then be judged.
      const bool predates =
          std::ranges::any_of(circles_, [&](const auto& circle) { return circle.second < from; });
      if (predates) continue;
      const bool touched = std::ranges::any_of(
          circles_, [&](const auto& circle) { return circle.first.intersects(*geometry); });
      if (touched) continue;
      // Only the newest circle has to be far enough away; the other four merely must not touch.
      // With 50 m required, 49.9 m keeps the check-in and exactly 50 m completes it.
      const double distance = circles_.back().first.distanceTo(*geometry);
      if (distance < required) continue;
      QLSessionLogger::logData(
          fmt::format("SDK_Fence_Checkout,{},{},{:.1f}, {:.1f}", pending.fenceName(),
                      pending.fenceId(), required, distance),
          QLSessionLogger::kSDKLogSuffix, settings_.installRef, true);
      // The exit carries the distance from the fix's coordinate, while the log line and the report
      // carry the one from its accuracy circle.
      leaving.push_back(
          {pending, exitFor(pending, location, geometry->distanceTo(point), required), distance});
    }
  }
  // Read after the mutex is released, and once, so all reports of this fix share one heading.
  const Heading heading = settings_.currentHeading().value_or(Heading{});
  for (const auto& [pending, exit, distance] : leaving) {
    if (settings_.reporter) {
      if (native) {
        settings_.reporter->nativeFenceCheckedOut(pending, heading, location);
      } else {
        settings_.reporter->fenceCheckedOut(pending, required, distance, heading, location);
      }
    }
    checkOut(exit, pending);
  }
}

void QLRuleFenceCheckOutManager::hittingFencesAwaitingCheckOut(
    const std::vector<std::shared_ptr<const QLFence>>& fences) {
  // Only 0 is refused here, whereas `locationUpdated` treats only 1 as native: with a value of 2,
  // fixes go through the window and region reports are taken as well.
  if (settings_.triggerEngine() == 0) return;
  std::vector<QLPendingCheckIn> leaving;
  {
    std::scoped_lock lock(mutex_);
    if (!observing_) return;
    for (const auto& fence : fences) {
      const auto id = fence ? fence->ID() : std::nullopt;
      if (!id) continue;
      // The pointer is valid only until the map next changes, so the check-in is copied while the
      // mutex is held.
      if (const auto* found = pendingCheckOuts_.find(*id)) leaving.push_back(*found);
    }
  }
  for (const auto& pending : leaving) {
    QLSessionLogger::logData(fmt::format("SDK_NativeFence_Checkout,{},{},ZoneName={}",
                                         pending.fenceName(), pending.fenceId(), pending.zoneName),
                             QLSessionLogger::kSDKLogSuffix, settings_.installRef, true);
    const Location location = checkOutLocation(pending);
    const auto& geometry = pending.fence->geometry();
    // The sensor's report alone decides the exit; this distance is just recorded, as 0 when the
    // fence has no geometry.
    const double distance = geometry ? geometry->distanceTo(QLPoint(location.coordinate)) : 0.0;
    if (settings_.reporter) {
      settings_.reporter->nativeFenceCheckedOut(
          pending, settings_.currentHeading().value_or(Heading{}), location);
    }
    checkOut(exitFor(pending, location, distance, settings_.checkoutDistanceAccuracy()), pending);
  }
}

void QLRuleFenceCheckOutManager::restorePendingCheckOuts(
    const std::vector<std::shared_ptr<QLRuleFence>>& fences) {
  // `fences` is captured by reference, so the callbacks may run only while this call lasts.
  restoreCheckIns(
      [this] { return recorder_->storedPendingEvents(); },
      [this, &fences](QLPendingCheckIn pending) { restoreOne(std::move(pending), fences); },
      kRestoreFunction);
}

void QLRuleFenceCheckOutManager::restoreOne(
    QLPendingCheckIn pending, const std::vector<std::shared_ptr<QLRuleFence>>& fences) {
  const std::string id = pending.fenceId();
  const auto found =
      std::ranges::find_if(fences, [&](const auto& fence) { return fence && fence->ID() == id; });
  if (found != fences.end()) {
    // The rule set's own fence object replaces the stored one, so later fixes are judged against
    // its current geometry.
    pending.fence = *found;
    addPendingCheckOut(pending);
    return;
  }
  const Location location = checkOutLocation(pending);
  // A position 86,399 s after the entry still checks out; at 86,400 s this returns without calling
  // the recorder, leaving the stored event in place. A position dated before the entry counts as 0
  // s and so is not expired.
  if (QLMissedCheckOutExpired(pending.entryTimestamp, location.timestamp)) return;
  const auto& geometry = pending.fence ? pending.fence->geometry() : nullptr;
  const double distance = geometry ? geometry->distanceTo(QLPoint(location.coordinate)) : 0.0;
  checkOut(exitFor(pending, location, distance, settings_.checkoutDistanceAccuracy()), pending);
}

void QLRuleFenceCheckOutManager::willCheckOut(const QLFenceExit& exit,
                                              const QLPendingCheckIn& pending) {
  // Fixes, region reports and restores all reach the recorder's `checkOut` through this one call.
  recorder_->checkOut(exit, pending);
}

}  // namespace zanthe
