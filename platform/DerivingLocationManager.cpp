#include "platform/DerivingLocationManager.hpp"

#include <algorithm>
#include <utility>

#include "platform/RangedBeacon.hpp"

namespace zanthe {

namespace {

Error locationError(int code, std::string description) {
  return Error{kLocationErrorDomain, code, std::move(description)};
}

bool sameIdentifier(const Region& a, const Region& b) {
  return identifierOf(a) == identifierOf(b);
}

bool updatesAllowed(AuthorizationStatus status) {
  return status != AuthorizationStatus::denied && status != AuthorizationStatus::restricted;
}

}  // namespace

DerivingLocationManager::DerivingLocationManager(
    std::shared_ptr<Executor> callbackQueue, std::shared_ptr<LocationAuthorization> authorization)
    : callbackQueue_(std::move(callbackQueue)),
      authorization_(authorization ? std::move(authorization) : LocationAuthorization::shared()) {}

void DerivingLocationManager::change(const std::function<void(std::vector<Callback>&)>& derive) {
  bool needed = false;
  bool neededChanged = false;
  {
    std::lock_guard delivery(deliveryMutex_);
    std::vector<Callback> callbacks;
    std::weak_ptr<LocationManagerDelegate> delegate;
    {
      std::lock_guard lock(mutex_);
      derive(callbacks);
      needed = sourceNeededLocked();
      neededChanged = needed != sourceNeeded_;
      sourceNeeded_ = needed;
      delegate = delegate_;
    }
    if (!callbacks.empty()) {
      callbackQueue_->async([self = weak_from_this(), delegate = std::move(delegate),
                             callbacks = std::move(callbacks)] {
        auto manager = self.lock();
        auto listener = delegate.lock();
        if (!manager || !listener) return;
        for (const auto& callback : callbacks) callback(*listener, *manager);
      });
    }
  }
  // Outside every lock: a source may wait here for its own feeding thread to finish.
  if (neededChanged) sourceNeeded(needed);
}

bool DerivingLocationManager::sourceNeededLocked() const {
  return updating_ || significant_ || heading_ ||
         std::ranges::any_of(monitored_, [](const Monitored& m) {
           return std::holds_alternative<CircularRegion>(m.region);
         });
}

bool DerivingLocationManager::isSourceNeeded() const {
  std::lock_guard lock(mutex_);
  return sourceNeeded_;
}

void DerivingLocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

double DerivingLocationManager::desiredAccuracy() const {
  std::lock_guard lock(mutex_);
  return desiredAccuracy_;
}

void DerivingLocationManager::setDesiredAccuracy(double metres) {
  std::lock_guard lock(mutex_);
  desiredAccuracy_ = metres;
}

double DerivingLocationManager::distanceFilter() const {
  std::lock_guard lock(mutex_);
  return distanceFilter_;
}

void DerivingLocationManager::setDistanceFilter(double metres) {
  std::lock_guard lock(mutex_);
  distanceFilter_ = metres;
}

bool DerivingLocationManager::allowsBackgroundLocationUpdates() const {
  std::lock_guard lock(mutex_);
  return allowsBackground_;
}

void DerivingLocationManager::setAllowsBackgroundLocationUpdates(bool allowed) {
  std::lock_guard lock(mutex_);
  allowsBackground_ = allowed;
}

AuthorizationStatus DerivingLocationManager::authorizationStatus() const {
  return authorization_->authorizationStatus();
}

void DerivingLocationManager::setAuthorizationStatus(AuthorizationStatus status) {
  change([&](std::vector<Callback>& out) {
    if (authorization_->authorizationStatus() == status) return;
    authorization_->setAuthorizationStatus(status);
    out.push_back([status](LocationManagerDelegate& d, LocationManager& m) {
      d.didChangeAuthorizationStatus(m, status);
    });
  });
}

bool DerivingLocationManager::refusedUpdates(std::vector<Callback>& out) const {
  if (updatesAllowed(authorization_->authorizationStatus())) return false;
  out.push_back([](LocationManagerDelegate& d, LocationManager& m) {
    d.didFailWithError(m, locationError(kLocationErrorDenied, "Location updates are denied."));
  });
  return true;
}

void DerivingLocationManager::startUpdatingLocation() {
  change([&](std::vector<Callback>& out) {
    if (refusedUpdates(out)) return;
    updating_ = true;
  });
}

void DerivingLocationManager::stopUpdatingLocation() {
  change([&](std::vector<Callback>&) {
    updating_ = false;
    lastDelivered_.reset();
  });
}

bool DerivingLocationManager::isUpdatingLocation() const {
  std::lock_guard lock(mutex_);
  return updating_;
}

void DerivingLocationManager::startMonitoringSignificantLocationChanges() {
  change([&](std::vector<Callback>& out) {
    if (refusedUpdates(out)) return;
    significant_ = true;
  });
}

void DerivingLocationManager::stopMonitoringSignificantLocationChanges() {
  change([&](std::vector<Callback>&) {
    significant_ = false;
    lastSignificant_.reset();
  });
}

bool DerivingLocationManager::isMonitoringSignificantLocationChanges() const {
  std::lock_guard lock(mutex_);
  return significant_;
}

void DerivingLocationManager::startUpdatingHeading() {
  change([&](std::vector<Callback>&) { heading_ = true; });
}

void DerivingLocationManager::stopUpdatingHeading() {
  change([&](std::vector<Callback>&) { heading_ = false; });
}

std::optional<Location> DerivingLocationManager::location() const {
  std::lock_guard lock(mutex_);
  return lastFix_;
}

void DerivingLocationManager::startMonitoringForRegion(const Region& region) {
  change([&](std::vector<Callback>& out) {
    auto fail = [&](int code, std::string text) {
      out.push_back([region, error = locationError(code, std::move(text))](
                        LocationManagerDelegate& d, LocationManager& m) {
        d.monitoringDidFailForRegion(m, region, error);
      });
    };
    if (authorization_->authorizationStatus() != AuthorizationStatus::authorizedAlways) {
      fail(kLocationErrorRegionMonitoringDenied, "Region monitoring needs authorization always.");
      return;
    }
    if (const auto* circle = std::get_if<CircularRegion>(&region)) {
      if (!circle->center.isValid() || !(circle->radius > 0) ||
          circle->radius > kMaximumRegionMonitoringDistance) {
        fail(kLocationErrorRegionMonitoringFailure, "The region's centre or radius is invalid.");
        return;
      }
    }
    auto existing = std::ranges::find_if(
        monitored_, [&](const Monitored& m) { return sameIdentifier(m.region, region); });
    if (existing != monitored_.end()) {
      *existing = Monitored{region};
    } else if (monitored_.size() >= kMaximumMonitoredRegions) {
      fail(kLocationErrorRegionMonitoringFailure, "Too many regions are monitored.");
      return;
    } else {
      monitored_.push_back(Monitored{region});
    }
    out.push_back([region](LocationManagerDelegate& d, LocationManager& m) {
      d.didStartMonitoringForRegion(m, region);
    });
  });
}

void DerivingLocationManager::stopMonitoringForRegion(const Region& region) {
  change([&](std::vector<Callback>&) {
    std::erase_if(monitored_, [&](const Monitored& m) { return sameIdentifier(m.region, region); });
  });
}

RegionState DerivingLocationManager::stateLocked(const Region& region) const {
  if (const auto* circle = std::get_if<CircularRegion>(&region)) {
    if (!lastFix_ || lastFix_->horizontalAccuracy < 0) return RegionState::unknown;
    return circle->contains(lastFix_->coordinate) ? RegionState::inside : RegionState::outside;
  }
  if (!lastSightings_) return RegionState::unknown;
  const auto& beaconRegion = std::get<BeaconRegion>(region);
  return std::ranges::any_of(*lastSightings_,
                             [&](const RangedBeacon& b) { return b.isIn(beaconRegion); })
             ? RegionState::inside
             : RegionState::outside;
}

void DerivingLocationManager::requestStateForRegion(const Region& region) {
  change([&](std::vector<Callback>& out) {
    const RegionState state = stateLocked(region);
    out.push_back([region, state](LocationManagerDelegate& d, LocationManager& m) {
      d.didDetermineState(m, state, region);
    });
  });
}

std::vector<Region> DerivingLocationManager::monitoredRegions() const {
  std::lock_guard lock(mutex_);
  std::vector<Region> regions;
  for (const auto& m : monitored_) regions.push_back(m.region);
  return regions;
}

void DerivingLocationManager::startRangingBeaconsInRegion(const BeaconRegion& region) {
  change([&](std::vector<Callback>&) {
    auto existing = std::ranges::find_if(
        ranged_, [&](const BeaconRegion& r) { return r.identifier == region.identifier; });
    if (existing != ranged_.end()) {
      *existing = region;
    } else {
      ranged_.push_back(region);
    }
  });
}

void DerivingLocationManager::stopRangingBeaconsInRegion(const BeaconRegion& region) {
  change([&](std::vector<Callback>&) {
    std::erase_if(ranged_,
                  [&](const BeaconRegion& r) { return r.identifier == region.identifier; });
  });
}

std::vector<BeaconRegion> DerivingLocationManager::rangedRegions() const {
  std::lock_guard lock(mutex_);
  return ranged_;
}

void DerivingLocationManager::transition(Monitored& monitored, RegionState state,
                                         std::vector<Callback>& out) const {
  const RegionState before = std::exchange(monitored.state, state);
  if (before == state || state == RegionState::unknown) return;
  const Region region = monitored.region;
  out.push_back([region, state](LocationManagerDelegate& d, LocationManager& m) {
    d.didDetermineState(m, state, region);
  });
  if (before == RegionState::unknown) return;
  const bool notify = std::visit(
      [&](const auto& r) {
        return state == RegionState::inside ? r.notifyOnEntry : r.notifyOnExit;
      },
      region);
  if (!notify) return;
  if (state == RegionState::inside) {
    out.push_back(
        [region](LocationManagerDelegate& d, LocationManager& m) { d.didEnterRegion(m, region); });
  } else {
    out.push_back(
        [region](LocationManagerDelegate& d, LocationManager& m) { d.didExitRegion(m, region); });
  }
}

void DerivingLocationManager::receiveLocation(const Location& fix) {
  change([&](std::vector<Callback>& out) {
    lastFix_ = fix;
    if (fix.horizontalAccuracy < 0 || !fix.coordinate.isValid()) return;
    bool delivered = false;
    if (updating_ && (distanceFilter_ < 0 || !lastDelivered_ ||
                      fix.distanceFrom(*lastDelivered_) >= distanceFilter_)) {
      lastDelivered_ = fix;
      delivered = true;
    }
    if (significant_ &&
        (!lastSignificant_ || fix.distanceFrom(*lastSignificant_) >= kSignificantChangeMeters)) {
      lastSignificant_ = fix;
      delivered = true;
    }
    if (delivered) {
      out.push_back([fix](LocationManagerDelegate& d, LocationManager& m) {
        d.didUpdateLocations(m, std::vector<Location>{fix});
      });
    }
    for (auto& m : monitored_) {
      if (std::holds_alternative<CircularRegion>(m.region)) {
        transition(m, stateLocked(m.region), out);
      }
    }
  });
}

void DerivingLocationManager::receiveHeading(const Heading& heading) {
  change([&](std::vector<Callback>& out) {
    if (!heading_) return;
    out.push_back([heading](LocationManagerDelegate& d, LocationManager& m) {
      d.didUpdateHeading(m, heading);
    });
  });
}

void DerivingLocationManager::receiveBeacons(const std::vector<RangedBeacon>& sightings) {
  change([&](std::vector<Callback>& out) {
    lastSightings_ = sightings;
    for (auto& m : monitored_) {
      if (std::holds_alternative<BeaconRegion>(m.region)) {
        transition(m, stateLocked(m.region), out);
      }
    }
    for (const auto& region : ranged_) {
      std::vector<RangedBeacon> seen;
      std::ranges::copy_if(sightings, std::back_inserter(seen),
                           [&](const RangedBeacon& b) { return b.isIn(region); });
      out.push_back(
          [region, seen = std::move(seen)](LocationManagerDelegate& d, LocationManager& m) {
            d.didRangeBeacons(m, seen, region);
          });
    }
  });
}

void DerivingLocationManager::receiveError(const Error& error) {
  change([&](std::vector<Callback>& out) {
    out.push_back(
        [error](LocationManagerDelegate& d, LocationManager& m) { d.didFailWithError(m, error); });
  });
}

}  // namespace zanthe
