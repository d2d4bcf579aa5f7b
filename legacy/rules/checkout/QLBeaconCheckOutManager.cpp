/*
 * Turns changes in the sensor's detected beacons into check-outs. While enabled, an observer
 * compares each new collection with a snapshot of the held check-ins and sends the missing ones
 * through the base class's checkOut, which returns here through willCheckOut to have the recorder
 * store the exit. A restore feeds stored check-ins back into the same path, either holding them
 * again or completing them. The observation token and the last fix share the base class's mutex.
 */
#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/rules/checkout/QLDwellTime.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {

constexpr const char* kRestoreFunction =
    "-[QLBeaconCheckOutManager processCachedPendingCheckOutWithRuleSetState:completionHandler:]";
constexpr const char* kCriterionFunction = "-[QLBeaconCheckOutManager beaconsObservation]";

}  // namespace

// The base is initialised first, so it copies `currentLocation` before `settings` is moved into
// settings_.
QLBeaconCheckOutManager::QLBeaconCheckOutManager(std::shared_ptr<QLBeaconCheckInRecorder> recorder,
                                                 std::shared_ptr<QLPBeaconSensor> beaconSensor,
                                                 std::shared_ptr<const Clock> clock,
                                                 Settings settings)
    : QLAbstractCheckOutManager(*this, std::move(clock), settings.currentLocation, false),
      recorder_(std::move(recorder)),
      beaconSensor_(std::move(beaconSensor)),
      settings_(std::move(settings)) {}

// The observer captures a bare `this`, so it has to be removed while this class's members still
// exist.
QLBeaconCheckOutManager::~QLBeaconCheckOutManager() {
  stopObservingCheckCriterion();
}

void QLBeaconCheckOutManager::startObservingCheckCriterion() {
  // Registered before the mutex is taken, because the handler needs that same mutex for
  // checkIns().
  auto token = beaconSensor_->detectedBeaconRanges().addObserver(
      false, [this](const auto&, const auto& now) { detectedBeaconRangesChanged(now); });
  std::scoped_lock lock(mutex_);
  beaconsObservation_ = std::move(token);
}

void QLBeaconCheckOutManager::stopObservingCheckCriterion() {
  std::shared_ptr<QLKVObservation> ended;
  {
    std::scoped_lock lock(mutex_);
    ended = std::exchange(beaconsObservation_, nullptr);
  }
  // Outside the lock: a handler running now may be waiting for it.
  if (ended) beaconSensor_->detectedBeaconRanges().removeBlockKVObservation(ended);
}

bool QLBeaconCheckOutManager::isObservingCheckCriterion() const {
  std::scoped_lock lock(mutex_);
  return beaconsObservation_ != nullptr;
}

bool QLBeaconCheckOutManager::isBeaconCheckedIn(const QLBeacon& beacon) const {
  return holdsCheckIn(beacon.ID());
}

bool QLBeaconCheckOutManager::awaitsCheckOut(const QLBeacon& beacon) const {
  return awaitsCheckIn(beacon.ID());
}

void QLBeaconCheckOutManager::locationUpdated(const Location& location) {
  std::scoped_lock lock(mutex_);
  // The latest call wins; timestamps are not compared, so callers must deliver fixes in order.
  lastFix_ = location;
}

QLBeaconLost QLBeaconCheckOutManager::lostFor(const QLPendingBeaconCheckIn& pending,
                                              const Location& location) const {
  // The dwell time ends at the fix's timestamp, not at the present clock time: an entry at 1000 s
  // with a fix stamped 1300 s gives 300 s, even if the clock reads 1310 s.
  return QLBeaconLost{.spatialObjectId = pending.beaconId(),
                      .name = pending.beaconName(),
                      .locations = {location},
                      .dwellTime = QLDwellSeconds(pending.entryTimestamp, location.timestamp),
                      .heading = std::nullopt};
}

void QLBeaconCheckOutManager::detectedBeaconRangesChanged(
    const QLPBeaconSensor::BeaconRanges& ranges) {
  if (!ranges) return;
  // A copy, because checkOut erases from the held check-ins during the loop and takes the mutex
  // itself.
  const std::vector<QLPendingBeaconCheckIn> snapshot = checkIns();
  for (const auto& pending : snapshot) {
    const std::string id = pending.beaconId();
    // With A, B and C held and only B detected, A and C are checked out. An empty collection
    // checks out all three. Null ranges and ranges without a beacon match nothing.
    const bool present = std::ranges::any_of(*ranges, [&](const auto& range) {
      return range && range->beacon() && range->beacon()->ID() == id;
    });
    if (present) continue;
    internal::QLRulesLogLine(
        0, kCriterionFunction, __LINE__,
        fmt::format("Checked in beacon {} not found - checking out.", pending.beaconName()));
    std::string stillIn = fmt::format("{} beacons still checked in:", snapshot.size());
    for (const auto& each : snapshot) stillIn.append("\n").append(each.beaconName());
    internal::QLRulesLogLine(0, kCriterionFunction, __LINE__, stillIn);
    QLSessionLogger::logData(fmt::format("SDK_Beacon_Checkout,{},{}", pending.beaconName(), id),
                             QLSessionLogger::kSDKLogSuffix, settings_.installRef, true);
    QLBeaconLost lost = lostFor(pending, checkOutLocation(pending));
    // Called unconditionally, unlike the optional reporter below, so Settings must hold a callable
    // here; an empty std::function would throw. Check-outs made by a restore leave the heading
    // unset.
    lost.heading = settings_.currentHeading();
    checkOut(lost, pending);
    if (settings_.reporter) settings_.reporter->beaconCheckedOut(pending);
  }
}

void QLBeaconCheckOutManager::restorePendingCheckOuts(
    const std::vector<const QLBeaconFilter*>& filters) {
  // `filters` is captured by reference, so the callbacks must finish before this call returns.
  restoreCheckIns(
      [this] { return recorder_->storedPendingBeaconEvents(); },
      [this, &filters](QLPendingBeaconCheckIn pending) { restoreOne(std::move(pending), filters); },
      kRestoreFunction);
}

void QLBeaconCheckOutManager::restoreOne(QLPendingBeaconCheckIn pending,
                                         const std::vector<const QLBeaconFilter*>& filters) {
  const std::string id = pending.beaconId();
  const auto found = std::ranges::find_if(filters, [&](const QLBeaconFilter* filter) {
    return filter && filter->beacon() && filter->beacon()->ID() == id;
  });
  if (found != filters.end()) {
    // The check-in takes the filter's beacon object in place of its own, so it refers to the
    // current rule set. When several filters name the same beacon, the first one is used.
    pending.beacon = (*found)->beacon();
    addPendingCheckOut(pending);
    return;
  }
  const Location location = checkOutLocation(pending);
  // Age is measured up to the chosen fix. An entry 5 hours before it is checked out below; one 30
  // hours before it returns here without reaching the recorder, so its stored event stays.
  if (QLMissedCheckOutExpired(pending.entryTimestamp, location.timestamp)) return;
  checkOut(lostFor(pending, location), pending);
}

void QLBeaconCheckOutManager::willCheckOut(const QLBeaconLost& lost,
                                           const QLPendingBeaconCheckIn& pending) {
  // Runs after the check-in has left the held ones and before the host is notified, without the
  // mutex held.
  recorder_->checkOut(lost, pending);
}

}  // namespace zanthe
