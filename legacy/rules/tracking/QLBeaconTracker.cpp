/*
 * Turns the rule set's beacon filters into one list of ranges and assigns it to the beacon sensor.
 * A new rule set, a fix far enough from the last refresh point and a queued enablement change all
 * end in refreshMonitoredBeacons, which rebuilds the whole list. The rule set, the refresh point
 * and the pending flag are shared under mutex_; the list is built under that lock and assigned
 * after its release. Being disabled stops only the fixes, not the other two triggers.
 */
#include "legacy/rules/tracking/QLBeaconTracker.hpp"

#include <algorithm>
#include <utility>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"

namespace zanthe {

// The order of the two accesses fixes the token indexes the header reads: 0 for the location
// sensor, 1 for the beacon sensor.
QLBeaconTracker::QLBeaconTracker(std::shared_ptr<QLPBeaconSensor> beaconSensor, Settings settings)
    : beaconSensor_(std::move(beaconSensor)),
      settings_(std::move(settings)),
      enablement_({settings_.locationSensorAccess, settings_.beaconSensorAccess}) {}

void QLBeaconTracker::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  {
    std::scoped_lock lock(mutex_);
    ruleSet_ = std::move(ruleSet);
  }
  // Called after the lock is released, because it takes the same non-recursive mutex.
  refreshMonitoredBeacons();
}

std::shared_ptr<const QLRuleSet> QLBeaconTracker::ruleSet() const {
  std::scoped_lock lock(mutex_);
  return ruleSet_;
}

void QLBeaconTracker::setEnabled(bool enabled) {
  enablement_.setEnabled(enabled);
}

bool QLBeaconTracker::enabled() const {
  return enablement_.enabled();
}

bool QLBeaconTracker::isRefreshPending() const {
  std::scoped_lock lock(mutex_);
  return isRefreshPending_;
}

std::optional<Location> QLBeaconTracker::lastRangingRefreshLocation() const {
  std::scoped_lock lock(mutex_);
  return lastRangingRefreshLocation_;
}

void QLBeaconTracker::reset() {
  std::scoped_lock lock(mutex_);
  lastRangingRefreshLocation_.reset();
}

void QLBeaconTracker::locationUpdated(const Location& location) {
  if (!enabled()) return;
  const double reevaluationDistance = settings_.beaconReevaluationDistance();
  {
    std::scoped_lock lock(mutex_);
    // At a distance of 10 m, a fix 9 m from the point is dropped and the point stays, so slow
    // drift adds up until a fix 10 m away refreshes. Without a point the fix refreshes at once.
    if (lastRangingRefreshLocation_ &&
        QLHaversineDistanceCoords(lastRangingRefreshLocation_->coordinate, location.coordinate) <
            reevaluationDistance)
      return;
    lastRangingRefreshLocation_ = location;
  }
  refreshMonitoredBeacons();
}

namespace {
// How far a required proximity reaches: immediate (1) least, then near (2) and far (3); any other
// requirement accepts every proximity.
int reach(int proximity) {
  return proximity >= 1 && proximity <= 3 ? proximity : 4;
}
}  // namespace

// The caller holds mutex_, so isExcluded runs under it and must not call back into methods that
// lock it.
QLBeaconTracker::Ranges QLBeaconTracker::wantedRanges() const {
  Ranges ranges;
  if (!ruleSet_) return ranges;
  // The set's own list, made once (QLRuleSetIndex.hpp), not a walk of every rule.
  for (const QLBeaconFilter* filter : ruleSet_->index()->beaconFilters()) {
    if (!filter || !filter->beacon()) continue;
    const auto& beacon = filter->beacon();
    if (settings_.isExcluded && settings_.isExcluded(*beacon)) continue;
    const int proximity = static_cast<int>(filter->proximity());
    // Filters of one beacon ID share an entry: proximities 1, 3, 2 in turn leave it at 3, and a
    // later 0 (reach 4) replaces that for good.
    const auto known = std::ranges::find_if(
        ranges, [&](const auto& range) { return range->beacon()->ID() == beacon->ID(); });
    if (known == ranges.end()) {
      ranges.push_back(std::make_shared<const QLBeaconSensorSetting>(beacon, proximity));
    } else if (reach(proximity) > reach((*known)->proximity())) {
      // The sensor detects a beacon at its one required proximity: the widest requirement
      // serves every filter, each filter judging its own proximity again.
      *known = std::make_shared<const QLBeaconSensorSetting>(beacon, proximity);
    }
  }
  return ranges;
}

void QLBeaconTracker::refreshMonitoredBeacons() {
  Ranges ranges;
  {
    std::scoped_lock lock(mutex_);
    ranges = wantedRanges();
  }
  beaconSensor_->monitoredBeaconRanges().set(std::move(ranges));
}

void QLBeaconTracker::enablementOfSpatialObjects(const SpatialObjects& /*objects*/,
                                                 bool /*enabled*/) {
  enablementOfSpatialObjectsChanged();
}

void QLBeaconTracker::enablementOfSpatialObjectsChanged() {
  {
    std::scoped_lock lock(mutex_);
    isRefreshPending_ = true;
  }
  auto queue = settings_.queue ? settings_.queue : QLZantheQueue();
  queue->async([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    {
      std::scoped_lock lock(self->mutex_);
      // Cleared before the refresh, so a change arriving during it marks the tracker pending
      // again.
      self->isRefreshPending_ = false;
    }
    self->refreshMonitoredBeacons();
  });
}

}  // namespace zanthe
