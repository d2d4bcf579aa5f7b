#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/checkout/QLCheckOutLocation.hpp"
#include "legacy/rules/checkout/QLDwellTime.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {

constexpr const char* kRestoreFunction =
    "-[QLBeaconCheckOutManager processCachedPendingCheckOutWithRuleSetState:completionHandler:]";
constexpr const char* kCriterionFunction = "-[QLBeaconCheckOutManager beaconsObservation]";

}  // namespace

QLBeaconCheckOutManager::QLBeaconCheckOutManager(std::shared_ptr<QLBeaconCheckInRecorder> recorder,
                                                 std::shared_ptr<QLPBeaconSensor> beaconSensor,
                                                 std::shared_ptr<const Clock> clock,
                                                 Settings settings)
    : recorder_(std::move(recorder)),
      beaconSensor_(std::move(beaconSensor)),
      clock_(std::move(clock)),
      settings_(std::move(settings)) {}

QLBeaconCheckOutManager::~QLBeaconCheckOutManager() {
  setEnabled(false);
}

void QLBeaconCheckOutManager::setEnabled(bool enabled) {
  std::shared_ptr<QLKVObservation> ended;
  {
    std::scoped_lock lock(mutex_);
    if (enabled == (beaconsObservation_ != nullptr)) return;
    if (!enabled) ended = std::exchange(beaconsObservation_, nullptr);
  }
  if (ended) {
    // Outside the lock: a handler running now may be waiting for it.
    beaconSensor_->detectedBeaconRanges().removeBlockKVObservation(ended);
    return;
  }
  auto token = beaconSensor_->detectedBeaconRanges().addObserver(
      false, [this](const auto&, const auto& now) { detectedBeaconRangesChanged(now); });
  std::scoped_lock lock(mutex_);
  beaconsObservation_ = std::move(token);
}

bool QLBeaconCheckOutManager::enabled() const {
  std::scoped_lock lock(mutex_);
  return beaconsObservation_ != nullptr;
}

void QLBeaconCheckOutManager::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  std::scoped_lock lock(mutex_);
  ruleSet_ = std::move(ruleSet);
}

void QLBeaconCheckOutManager::setActionEnvironment(
    std::weak_ptr<const QLActionEnvironment> environment) {
  std::scoped_lock lock(mutex_);
  environment_ = std::move(environment);
}

void QLBeaconCheckOutManager::addPendingCheckOut(const QLPendingBeaconCheckIn& pending) {
  {
    std::scoped_lock lock(mutex_);
    pendingCheckOuts_.add(pending);
  }
  publishPending();
}

bool QLBeaconCheckOutManager::isBeaconCheckedIn(const QLBeacon& beacon) const {
  const auto id = beacon.ID();
  std::scoped_lock lock(mutex_);
  return pendingCheckOuts_.holds(id);
}

bool QLBeaconCheckOutManager::awaitsCheckOut(const QLBeacon& beacon) const {
  const auto id = beacon.ID();
  std::scoped_lock lock(mutex_);
  return pendingCheckOuts_.awaits(id);
}

std::vector<QLPendingBeaconCheckIn> QLBeaconCheckOutManager::checkIns() const {
  std::scoped_lock lock(mutex_);
  return pendingCheckOuts_.checkIns();
}

void QLBeaconCheckOutManager::clearAllPendingCheckOuts() {
  {
    std::scoped_lock lock(mutex_);
    pendingCheckOuts_.setAside();
  }
  publishPending();
}

void QLBeaconCheckOutManager::locationUpdated(const Location& location) {
  std::scoped_lock lock(mutex_);
  lastFix_ = location;
}

void QLBeaconCheckOutManager::publishPending() {
  bool any = false;
  {
    std::scoped_lock lock(mutex_);
    any = !pendingCheckOuts_.empty();
  }
  if (pending_.get() != any) pending_.set(any);
}

Location QLBeaconCheckOutManager::checkOutLocation(const QLPendingBeaconCheckIn& pending) const {
  const auto current = settings_.currentLocation();
  std::scoped_lock lock(mutex_);
  return QLCheckOutLocation(current, lastFix_, pending.lastLocation, clock_->now());
}

QLBeaconLost QLBeaconCheckOutManager::lostFor(const QLPendingBeaconCheckIn& pending,
                                              const Location& location) const {
  return QLBeaconLost{.spatialObjectId = pending.beaconId(),
                      .name = pending.beaconName(),
                      .locations = {location},
                      .dwellTime = QLDwellSeconds(pending.entryTimestamp, location.timestamp),
                      .heading = std::nullopt};
}

void QLBeaconCheckOutManager::detectedBeaconRangesChanged(
    const QLPBeaconSensor::BeaconRanges& ranges) {
  if (!ranges) return;
  std::vector<QLPendingBeaconCheckIn> snapshot;
  {
    std::scoped_lock lock(mutex_);
    snapshot = pendingCheckOuts_.checkIns();
  }
  for (const auto& pending : snapshot) {
    const std::string id = pending.beaconId();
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
    lost.heading = settings_.currentHeading();
    checkOut(lost, pending);
    if (settings_.reporter) settings_.reporter->beaconCheckedOut(pending);
  }
}

void QLBeaconCheckOutManager::restorePendingCheckOuts(
    const std::vector<const QLBeaconFilter*>& filters) {
  std::unique_lock lock(mutex_);
  pendingCheckOuts_.restore(
      lock, [this] { return recorder_->storedPendingBeaconEvents(); },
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
    pending.beacon = (*found)->beacon();
    addPendingCheckOut(pending);
    return;
  }
  const Location location = checkOutLocation(pending);
  if (QLMissedCheckOutExpired(pending.entryTimestamp, location.timestamp)) return;
  checkOut(lostFor(pending, location), pending);
}

void QLBeaconCheckOutManager::checkOut(const QLBeaconLost& lost,
                                       const QLPendingBeaconCheckIn& pending) {
  std::shared_ptr<const QLRuleSet> ruleSet;
  std::shared_ptr<const QLActionEnvironment> environment;
  {
    std::scoped_lock lock(mutex_);
    pendingCheckOuts_.erase(pending.beaconId());
    ruleSet = ruleSet_;
    environment = environment_.lock();
  }
  recorder_->checkOut(lost, pending);
  if (environment) {
    QLApplicationNotificationAction::fireCheckOutOfZone(*environment, ruleSet.get(), lost, pending);
  }
  publishPending();
}

}  // namespace zanthe
