/*
 * Maps two fence lists onto a bounded set of platform circle regions and tracks which of them the
 * device is inside. A new list, a start and a stop all go through reconcile, which compares the
 * wanted fences with started_, posts the difference and republishes the hits. Platform events for
 * fence regions change inside_ and republish too, while leaving either special region clears
 * drawn_ and draws both again. mutex_ is not recursive, so it is released before calling anything
 * that locks it again or assigning a property whose observers may call back.
 */
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/logging/QLLogMsg.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"

namespace zanthe {

namespace {

using Fences = QLCoreLocationRegionMonitoringSensor::Fences;

// Compares ids position by position, so the same fences in another order count as different.
bool sameIds(const Fences& a, const Fences& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x->ID() == y->ID(); });
}

// The message is dropped when there is no shared log.
void logLine(const std::string& message) {
  if (auto log = QLLogMsg::sharedLogMsg()) {
    log->output(0, "QLCoreLocationRegionMonitoringSensor", 0, message);
  }
}

}  // namespace

QLCoreLocationRegionMonitoringSensor::QLCoreLocationRegionMonitoringSensor(
    std::weak_ptr<LocationManager> locationManager, std::shared_ptr<Executor> mainQueue)
    : QLAbstractSensor(kSensorName),
      locationManager_(std::move(locationManager)),
      mainQueue_(std::move(mainQueue)) {}

// Only a circular region can be claimed; any other kind is refused whatever its identifier.
bool QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(const Region& region) {
  const auto* circle = std::get_if<CircularRegion>(&region);
  return circle &&
         circle->identifier.starts_with(ZantheSDKConstants::quillonRegionMonitoringPrefix());
}

// The event methods ask this after the prefix test, so both special identifiers must begin with
// that prefix for their events to get here.
bool QLCoreLocationRegionMonitoringSensor::isSpecialRegion(const Region& region) {
  const auto& id = identifierOf(region);
  return id == ZantheSDKConstants::quillonDeviceExitRegionIdentifier() ||
         id == ZantheSDKConstants::quillonFarthestExitRegionIdentifier();
}

std::optional<CircularRegion> QLCoreLocationRegionMonitoringSensor::regionForFence(
    const QLRuleFence& fence) {
  const auto& shape = fence.geometry();
  // The kind is checked first because the static_cast below relies on it. A fence without an id
  // has nothing to build an identifier from.
  if (!shape || shape->kind() != QLGeometryKind::circle || !fence.ID()) return std::nullopt;
  const auto& circle = static_cast<const QLCircle&>(*shape);
  return CircularRegion{
      .identifier = ZantheSDKConstants::quillonRegionMonitoringPrefix() + *fence.ID(),
      .center = circle.center().coordinate(),
      .radius = circle.radius()};
}

bool QLCoreLocationRegionMonitoringSensor::isFenceCircularRegion(const CircularRegion& a,
                                                                 const CircularRegion& b) {
  return a.identifier == b.identifier && a.center == b.center && a.radius == b.radius;
}

// Null entries are skipped and the id alone decides, so two fence objects with one id count as the
// same fence.
bool QLCoreLocationRegionMonitoringSensor::isFenceInSet(const QLRuleFence& fence,
                                                        const Fences& fences) {
  return std::any_of(fences.begin(), fences.end(),
                     [&](const auto& f) { return f && f->ID() == fence.ID(); });
}

bool QLCoreLocationRegionMonitoringSensor::isRegionInCurrentFenceToMonitor(const Region& region,
                                                                           const Fences& fences) {
  return std::any_of(fences.begin(), fences.end(), [&](const auto& f) {
    const auto r = f ? regionForFence(*f) : std::nullopt;
    return r && r->identifier == identifierOf(region);
  });
}

void QLCoreLocationRegionMonitoringSensor::startSensor() {
  if (!switchEnabled(true)) return;
  // Runs first so that started_ is filled: the farthest exit region is measured from the fences in
  // it.
  reconcile();
  refreshDeviceRegion();
  refreshFarthestExitRegion();
}

void QLCoreLocationRegionMonitoringSensor::stopSensor() {
  if (!switchEnabled(false)) return;
  // The wanted set is empty once the sensor is disabled, so this stops the fence regions and the
  // drawn special regions and empties both hit lists.
  reconcile();
  deviceExitDetected_.set(false);
}

Fences QLCoreLocationRegionMonitoringSensor::monitoredFences() const {
  std::lock_guard lock(mutex_);
  return monitoredFences_;
}

void QLCoreLocationRegionMonitoringSensor::setMonitoredFences(Fences fences) {
  {
    std::lock_guard lock(mutex_);
    monitoredFences_ = std::move(fences);
  }
  reconcile();
}

void QLCoreLocationRegionMonitoringSensor::setMonitoredFencesAwaitingCheckOut(Fences fences) {
  {
    std::lock_guard lock(mutex_);
    // Copied, not moved, because the property assigned after the lock is released needs the list
    // as well.
    awaitingFences_ = fences;
  }
  awaitingProperty_.set(std::move(fences));
  reconcile();
}

// The caller holds mutex_. With a limit of 3, awaiting fences A and B and monitored fences B, C
// and D give A, B, C: the second B is skipped as a duplicate, and D finds the list full.
Fences QLCoreLocationRegionMonitoringSensor::regionalLocked() const {
  Fences regional;
  const auto limit = static_cast<std::size_t>(ZantheSDKConstants::defaultMaxMonitoringRegions());
  for (const Fences* list : {&awaitingFences_, &monitoredFences_}) {
    for (const auto& fence : *list) {
      if (regional.size() == limit) return regional;
      if (fence && regionForFence(*fence) && !isFenceInSet(*fence, regional)) {
        regional.push_back(fence);
      }
    }
  }
  return regional;
}

void QLCoreLocationRegionMonitoringSensor::reconcile() {
  Fences started;
  Fences stopped;
  std::set<Special> specialsStopped;
  bool redrawFarthest = false;
  {
    std::lock_guard lock(mutex_);
    const Fences wanted = enabled() ? regionalLocked() : Fences{};
    for (const auto& f : started_) {
      if (!isFenceInSet(*f, wanted)) {
        stopped.push_back(f);
        // Without this, a fence that gets its region back later would be a hit before the platform
        // reports it inside. The region is dereferenced unchecked because started_ holds only
        // fences from regionalLocked, which all have one.
        inside_.erase(regionForFence(*f)->identifier);
      }
    }
    for (const auto& f : wanted) {
      if (!isFenceInSet(*f, started_)) started.push_back(f);
    }
    started_ = wanted;
    if (!enabled()) {
      // Leaving drawn_ empty lets locationUpdated draw the special regions again after a later
      // start.
      specialsStopped = std::exchange(drawn_, {});
    } else if (!started.empty() || !stopped.empty()) {
      // The farthest exit region reaches the farthest fence region, which may have changed.
      redrawFarthest = true;
    }
  }
  // Stops are posted before starts, so on a queue that runs in order, swapping one fence of a full
  // set does not briefly go one region above the limit.
  stopMonitoringFences(stopped);
  startMonitoringFences(started);
  for (auto which : specialsStopped) {
    // The stop is given the identifier alone, without the centre and radius that were drawn.
    const CircularRegion region{
        .identifier = which == Special::device
                          ? ZantheSDKConstants::quillonDeviceExitRegionIdentifier()
                          : ZantheSDKConstants::quillonFarthestExitRegionIdentifier()};
    onMain([region](LocationManager& m) { m.stopMonitoringForRegion(region); });
  }
  if (redrawFarthest) refreshFarthestExitRegion();
  publishHits();
}

void QLCoreLocationRegionMonitoringSensor::onMain(
    std::function<void(LocationManager&)> call) const {
  // Captures a copy of the weak pointer and not the sensor, so a task still queued after the
  // sensor is destroyed touches nothing of it.
  mainQueue_->async([manager = locationManager_, call = std::move(call)] {
    if (auto live = manager.lock()) call(*live);
  });
}

void QLCoreLocationRegionMonitoringSensor::startMonitoringFences(const Fences& fences) {
  for (const auto& fence : fences) {
    auto region = regionForFence(*fence);
    if (!region) continue;
    onMain([r = *region](LocationManager& m) { m.startMonitoringForRegion(r); });
    // Monitoring reports no state of its own for a region the device is already inside.
    onMain([r = *region](LocationManager& m) { m.requestStateForRegion(r); });
  }
}

void QLCoreLocationRegionMonitoringSensor::stopMonitoringFences(const Fences& fences) {
  for (const auto& fence : fences) {
    if (auto region = regionForFence(*fence)) {
      onMain([r = *region](LocationManager& m) { m.stopMonitoringForRegion(r); });
    }
  }
}

void QLCoreLocationRegionMonitoringSensor::requestStateForRegions() {
  Fences fences;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the requests are posted without holding the lock.
    fences = started_;
  }
  for (const auto& fence : fences) {
    if (auto region = regionForFence(*fence)) {
      onMain([r = *region](LocationManager& m) { m.requestStateForRegion(r); });
    }
  }
}

std::optional<CircularRegion> QLCoreLocationRegionMonitoringSensor::specialRegionLocked(
    Special which, const Location& fix) const {
  const double limit = LocationManager::kMaximumRegionMonitoringDistance;
  // Takes the larger of the default radius and the fix's accuracy, capped at the limit; an
  // infinite or NaN accuracy counts as 0, which leaves the default. The cap also keeps the
  // std::clamp below valid, as its lower bound must not exceed its upper one.
  const double deviceRadius = std::min(
      limit, std::max(ZantheSDKConstants::defaultDeviceExitRegionRadius(),
                      std::isfinite(fix.horizontalAccuracy) ? fix.horizontalAccuracy : 0.0));
  if (which == Special::device) {
    return CircularRegion{.identifier = ZantheSDKConstants::quillonDeviceExitRegionIdentifier(),
                          .center = fix.coordinate,
                          .radius = deviceRadius};
  }
  // A negative value means no fence was measured; a fence centred exactly on the fix gives 0 and
  // still counts.
  double farthest = -1;
  for (const auto& fence : started_) {
    const auto region = regionForFence(*fence);
    const Location centre{.coordinate = region->center};
    farthest = std::max(farthest, fix.distanceFrom(centre));
  }
  if (farthest < 0) return std::nullopt;
  // With a device radius of 200 and a limit of 10000, a farthest centre at 50 gives 200, one at
  // 5000 gives 5000 and one at 20000 gives 10000.
  return CircularRegion{.identifier = ZantheSDKConstants::quillonFarthestExitRegionIdentifier(),
                        .center = fix.coordinate,
                        .radius = std::clamp(farthest, deviceRadius, limit)};
}

void QLCoreLocationRegionMonitoringSensor::drawSpecial(Special which,
                                                       const std::optional<Location>& given) {
  std::optional<Location> fix = given;
  if (!fix) {
    // A given fix wins, then the manager's, then lastFix_. The manager is asked before mutex_ is
    // taken.
    if (auto manager = locationManager_.lock()) fix = manager->location();
  }
  std::optional<CircularRegion> region;
  bool stop = false;
  bool cleared = false;
  {
    std::lock_guard lock(mutex_);
    if (!enabled()) return;
    if (!fix) fix = lastFix_;
    if (!fix || !fix->coordinate.isValid()) return;  // drawn once a fix comes
    lastFix_ = fix;
    region = specialRegionLocked(which, *fix);
    if (region) {
      drawn_.insert(which);
    } else {
      // Only the farthest exit region can come back empty, when started_ is empty, which is why
      // the stop below names that identifier. Nothing is stopped unless it had been drawn.
      stop = drawn_.erase(which) > 0;
    }
    // An exit is settled once the device region is drawn and the farthest one is too, or no fence
    // calls for it. With fences monitored, the device region alone leaves the flag set and the
    // farthest draw then clears it.
    cleared = drawn_.contains(Special::device) &&
              (drawn_.contains(Special::farthestExit) || started_.empty());
  }
  if (region) {
    // A start with the same identifier replaces the region the platform had.
    onMain([r = *region](LocationManager& m) { m.startMonitoringForRegion(r); });
  } else if (stop) {
    const CircularRegion gone{.identifier =
                                  ZantheSDKConstants::quillonFarthestExitRegionIdentifier()};
    onMain([gone](LocationManager& m) { m.stopMonitoringForRegion(gone); });
  }
  if (cleared && deviceExitDetected_.get()) deviceExitDetected_.set(false);
}

void QLCoreLocationRegionMonitoringSensor::refreshDeviceRegion() {
  drawSpecial(Special::device, std::nullopt);
}

void QLCoreLocationRegionMonitoringSensor::refreshFarthestExitRegion() {
  drawSpecial(Special::farthestExit, std::nullopt);
}

void QLCoreLocationRegionMonitoringSensor::locationUpdated(const Location& location) {
  bool draw = false;
  {
    std::lock_guard lock(mutex_);
    if (!enabled()) return;
    lastFix_ = location;
    // The flag covers an earlier redraw that had no usable fix. Other fixes move nothing, since a
    // region redrawn around every fix would hardly ever be left.
    draw = !drawn_.contains(Special::device) || deviceExitDetected_.get();
  }
  if (!draw) return;
  drawSpecial(Special::device, location);
  drawSpecial(Special::farthestExit, location);
}

void QLCoreLocationRegionMonitoringSensor::deviceLeft() {
  if (!enabled()) return;
  logLine("Device left its region: drawing the exit regions again");
  {
    // The regions are gone from the device's side; they are drawn again below.
    std::lock_guard lock(mutex_);
    // If farthestExit stayed listed, redrawing the device region alone would already clear the
    // flag set below.
    drawn_.clear();
  }
  // Set before the redraws, because they clear it when they succeed; set after them, it would stay
  // up and the next fix would draw both again.
  deviceExitDetected_.set(true);
  refreshDeviceRegion();
  refreshFarthestExitRegion();
}

bool QLCoreLocationRegionMonitoringSensor::isFenceInCurrentlyMonitoredRegions(
    const QLRuleFence& fence) const {
  std::lock_guard lock(mutex_);
  return isFenceInSet(fence, started_);
}

Fences QLCoreLocationRegionMonitoringSensor::monitoredFencesForRegion(
    const Region& region, bool excludingFenceCheckouts) const {
  Fences matching;
  std::lock_guard lock(mutex_);
  for (const auto& fence : started_) {
    if (regionForFence(*fence)->identifier != identifierOf(region)) continue;
    // started_ mixes both lists, so they are told apart here: a fence that is only awaiting
    // check-out is returned just when excludingFenceCheckouts is false, one in both lists either
    // way.
    if (isFenceInSet(*fence, monitoredFences_) ||
        (!excludingFenceCheckouts && isFenceInSet(*fence, awaitingFences_))) {
      matching.push_back(fence);
    }
  }
  return matching;
}

void QLCoreLocationRegionMonitoringSensor::setInside(const Region& region, bool inside) {
  {
    std::lock_guard lock(mutex_);
    // Drops a late event for a region already stopped; its identifier would otherwise stay in
    // inside_ and make the fence a hit as soon as it was started again.
    if (!enabled() || !isRegionInCurrentFenceToMonitor(region, started_)) return;
    if (inside) {
      inside_.insert(identifierOf(region));
    } else {
      inside_.erase(identifierOf(region));
    }
  }
  publishHits();
}

// Rebuilds both hit lists from started_ and inside_, so callers change that state first and then
// call this without the lock. A fence in both source lists can appear in both results.
void QLCoreLocationRegionMonitoringSensor::publishHits() {
  Fences hits;
  Fences awaitingHits;
  {
    std::lock_guard lock(mutex_);
    for (const auto& fence : started_) {
      if (!inside_.contains(regionForFence(*fence)->identifier)) continue;
      if (isFenceInSet(*fence, monitoredFences_)) hits.push_back(fence);
      if (isFenceInSet(*fence, awaitingFences_)) awaitingHits.push_back(fence);
    }
  }
  // Observers hear of a change only; the order is that of the fence regions.
  if (!sameIds(hittingFences_.get(), hits)) hittingFences_.set(std::move(hits));
  if (!sameIds(hittingAwaiting_.get(), awaitingHits)) hittingAwaiting_.set(std::move(awaitingHits));
}

bool QLCoreLocationRegionMonitoringSensor::didEnterRegionMonitoringRegion(const Region& region) {
  if (!isInternalRegionMonitoringRegion(region)) return false;
  // Entering a special region changes nothing, but the event is still claimed as the sensor's own.
  if (!isSpecialRegion(region)) setInside(region, true);
  return true;
}

bool QLCoreLocationRegionMonitoringSensor::didExitRegionMonitoringRegion(const Region& region) {
  if (!isInternalRegionMonitoringRegion(region)) return false;
  if (isSpecialRegion(region)) {
    deviceLeft();
  } else {
    setInside(region, false);
  }
  return true;
}

bool QLCoreLocationRegionMonitoringSensor::didDetermineState(RegionState state,
                                                             const Region& region) {
  if (!isInternalRegionMonitoringRegion(region)) return false;
  // Unknown says neither inside nor outside, so the last mark is kept and the event is claimed.
  if (state == RegionState::unknown) return true;
  if (isSpecialRegion(region)) {
    // Inside is the expected state for a region centred on the device and needs no action; outside
    // is handled like an exit event.
    if (state == RegionState::outside) deviceLeft();
  } else {
    setInside(region, state == RegionState::inside);
  }
  return true;
}

bool QLCoreLocationRegionMonitoringSensor::monitoringDidFailForRegion(const Region& region,
                                                                      const Error&) {
  // A failed region of ours stands for no hit; one the host made is the host's to handle.
  if (!isInternalRegionMonitoringRegion(region)) return false;
  if (isSpecialRegion(region)) {
    // Drawn again at the next fix that finds it missing.
    std::lock_guard lock(mutex_);
    drawn_.erase(identifierOf(region) == ZantheSDKConstants::quillonDeviceExitRegionIdentifier()
                     ? Special::device
                     : Special::farthestExit);
  } else {
    // Only the inside mark goes; the fence stays in started_, so a later event can make it a hit
    // again.
    setInside(region, false);
  }
  return true;
}

}  // namespace zanthe
