#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLLogMsg.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "telemetry/Events.hpp"

namespace zanthe {

namespace {

int knownProximity(int proximity) {
  return proximity >= 0 && proximity <= 3 ? proximity : 0;
}

void log(int line, const std::string& text) {
  if (auto logger = QLLogMsg::sharedLogMsg())
    logger->output(0, "QLCoreLocationBeaconSensor", line, text);
}

using Settings = std::vector<std::shared_ptr<const QLBeaconSensorSetting>>;

// A beacon and its region are the same while its id, UUID, major and minor are: a rule set that
// keeps a beacon's id but gives it another UUID, major or minor makes it another beacon.
std::string regionKey(const QLBeacon& beacon) {
  const auto uuid = Uuid::fromString(beacon.uuid());
  return fmt::format("{}|{}|{}|{}", beacon.ID().value_or(""),
                     uuid ? uuid->toString() : beacon.uuid(), beacon.major(), beacon.minor());
}

bool sameBeacon(const QLBeacon& a, const QLBeacon& b) {
  return regionKey(a) == regionKey(b);
}

}  // namespace

int QLProximityFromCLProximity(int proximity) {
  return knownProximity(proximity);
}
int QLCLProximityFromQLProximity(int proximity) {
  return knownProximity(proximity);
}

QLCoreLocationBeaconSensor::QLCoreLocationBeaconSensor(
    std::weak_ptr<LocationManager> locationManager, TimerService& timers,
    std::shared_ptr<Executor> mainQueue, std::function<std::string()> installRef)
    : QLAbstractSensor(kSensorName),
      locationManager_(std::move(locationManager)),
      timers_(timers),
      mainQueue_(std::move(mainQueue)),
      installRef_(installRef ? std::move(installRef)
                             : [] { return ZantheSDKContext::shared()->installRef().toString(); }) {
  monitoredObservation_ =
      monitored_.addObserver(false, [this](const BeaconRanges& before, const BeaconRanges& after) {
        applyMonitored(before, after);
      });
}

QLCoreLocationBeaconSensor::~QLCoreLocationBeaconSensor() {
  monitored_.removeBlockKVObservation(monitoredObservation_);
  std::lock_guard lock(mutex_);
  stateRequests_.clear();
}

namespace {

std::vector<std::shared_ptr<const QLBeacon>> beaconsOf(
    const QLPBeaconSensor::BeaconRanges& ranges) {
  std::vector<std::shared_ptr<const QLBeacon>> beacons;
  if (!ranges) return beacons;
  for (const auto& setting : *ranges) {
    if (setting && setting->beacon()) beacons.push_back(setting->beacon());
  }
  return beacons;
}

std::vector<std::shared_ptr<const QLBeacon>> missingFrom(
    const std::vector<std::shared_ptr<const QLBeacon>>& beacons,
    const std::vector<std::shared_ptr<const QLBeacon>>& others) {
  std::vector<std::shared_ptr<const QLBeacon>> missing;
  for (const auto& b : beacons) {
    const bool found = std::any_of(others.begin(), others.end(),
                                   [&](const auto& o) { return sameBeacon(*o, *b); });
    if (!found) missing.push_back(b);
  }
  return missing;
}

}  // namespace

void QLCoreLocationBeaconSensor::startSensor() {
  if (!switchEnabled(true)) return;
  startMonitoringBeacons(beaconsOf(monitored_.get()));
}

void QLCoreLocationBeaconSensor::stopSensor() {
  if (!switchEnabled(false)) return;
  {
    std::lock_guard lock(mutex_);
    stateRequests_.clear();
  }
  stopMonitoringBeacons(beaconsOf(monitored_.get()));
  std::lock_guard detecting(detectedMutex_);
  auto detected = detected_.get();
  if (detected && !detected->empty()) removeBeaconDetection(*detected);
}

void QLCoreLocationBeaconSensor::applyMonitored(const BeaconRanges& before,
                                                const BeaconRanges& after) {
  if (!enabled()) return;
  std::lock_guard detecting(detectedMutex_);
  const auto old = beaconsOf(before);
  const auto now = beaconsOf(after);
  const auto gone = missingFrom(old, now);
  stopMonitoringBeacons(gone);
  Settings dropped;
  if (auto detected = detected_.get()) {
    for (const auto& s : *detected) {
      if (!missingFrom({s->beacon()}, gone).empty()) continue;
      dropped.push_back(s);
    }
  }
  if (!dropped.empty()) removeBeaconDetection(dropped);
  startMonitoringBeacons(missingFrom(now, old));
}

BeaconRegion QLCoreLocationBeaconSensor::clBeaconRegionForBeacon(const QLBeacon& beacon) {
  const std::string key = regionKey(beacon);
  std::lock_guard lock(mutex_);
  auto found = regionCache_.find(key);
  if (found != regionCache_.end()) return found->second;
  BeaconRegion region{.identifier = kRegionIdentifierPrefix + beacon.ID().value_or(beacon.uuid()),
                      .proximityUuid = Uuid::fromString(beacon.uuid()).value_or(Uuid{}),
                      .major = static_cast<int>(beacon.major()),
                      .minor = static_cast<int>(beacon.minor())};
  regionCache_.emplace(key, region);
  return region;
}

Settings QLCoreLocationBeaconSensor::monitoredForRegion(const BeaconRegion& region) const {
  Settings matching;
  const auto ranges = monitored_.get();
  if (!ranges) return matching;
  for (const auto& s : *ranges) {
    if (!s || !s->beacon()) continue;
    const std::string key = s->beacon()->ID().value_or(s->beacon()->uuid());
    if (region.identifier == kRegionIdentifierPrefix + key) matching.push_back(s);
  }
  return matching;
}

bool QLCoreLocationBeaconSensor::isMonitoredBeaconRegion(const BeaconRegion& region) const {
  return !monitoredForRegion(region).empty();
}

bool QLCoreLocationBeaconSensor::isCLBeacon(const RangedBeacon& seen, const QLBeacon& beacon) {
  auto uuid = Uuid::fromString(beacon.uuid());
  return uuid && seen.proximityUuid == *uuid && seen.major == beacon.major() &&
         seen.minor == beacon.minor();
}

bool QLCoreLocationBeaconSensor::isRangingForBeacon(const QLBeacon& beacon) {
  const auto identifier = clBeaconRegionForBeacon(beacon).identifier;
  std::lock_guard lock(mutex_);
  return ranging_.contains(identifier);
}

void QLCoreLocationBeaconSensor::stopRanging(const BeaconRegion& region) {
  {
    std::lock_guard lock(mutex_);
    if (ranging_.erase(region.identifier) == 0) return;
  }
  onMain([region](LocationManager& m) { m.stopRangingBeaconsInRegion(region); });
}

void QLCoreLocationBeaconSensor::onMain(std::function<void(LocationManager&)> call) const {
  mainQueue_->async([manager = locationManager_, call = std::move(call)] {
    if (auto live = manager.lock()) call(*live);
  });
}

void QLCoreLocationBeaconSensor::startMonitoringBeacons(
    const std::vector<std::shared_ptr<const QLBeacon>>& beacons) {
  for (const auto& beacon : beacons) {
    log(__LINE__, fmt::format("Start monitoring '{}'", beacon->name()));
    const BeaconRegion region = clBeaconRegionForBeacon(*beacon);
    onMain([region](LocationManager& m) { m.startMonitoringForRegion(region); });
    auto request = timers_.schedule(kStateRequestDelay, std::nullopt, mainQueue_,
                                    [manager = locationManager_, region] {
                                      if (auto live = manager.lock()) {
                                        live->requestStateForRegion(region);
                                      }
                                    });
    std::lock_guard lock(mutex_);
    stateRequests_.push_back(std::move(request));
  }
}

void QLCoreLocationBeaconSensor::stopMonitoringBeacons(
    const std::vector<std::shared_ptr<const QLBeacon>>& beacons) {
  for (const auto& beacon : beacons) {
    log(__LINE__, fmt::format("Stop monitoring beacon: '{}'", beacon->name()));
    const BeaconRegion region = clBeaconRegionForBeacon(*beacon);
    stopRanging(region);
    onMain([region](LocationManager& m) { m.stopMonitoringForRegion(region); });
  }
}

bool QLCoreLocationBeaconSensor::didEnterBeaconRegion(const BeaconRegion& region) {
  const auto settings = monitoredForRegion(region);
  if (settings.empty()) return false;
  if (enabled()) {
    for (const auto& s : settings) didDetectRegionForBeacon(*s);
  }
  return true;
}

bool QLCoreLocationBeaconSensor::didExitBeaconRegion(const BeaconRegion& region) {
  const auto settings = monitoredForRegion(region);
  if (settings.empty()) return false;
  std::lock_guard detecting(detectedMutex_);
  Settings detected;
  if (auto current = detected_.get()) {
    for (const auto& d : *current) {
      for (const auto& s : settings) {
        if (sameBeacon(*d->beacon(), *s->beacon())) detected.push_back(d);
      }
    }
  }
  if (!detected.empty()) {
    removeBeaconDetection(detected);
  } else {
    stopRanging(region);
  }
  return true;
}

bool QLCoreLocationBeaconSensor::didDetermineState(RegionState state, const BeaconRegion& region) {
  if (state == RegionState::inside) return didEnterBeaconRegion(region);
  if (state == RegionState::outside) return didExitBeaconRegion(region);
  return isMonitoredBeaconRegion(region);
}

void QLCoreLocationBeaconSensor::updateBeaconRanges(const std::vector<RangedBeacon>& beacons,
                                                    const BeaconRegion& region) {
  std::lock_guard detecting(detectedMutex_);
  Settings lost;
  const auto current = detected_.get();
  for (const auto& wanted : monitoredForRegion(region)) {
    int seen = 0;
    for (const auto& b : beacons) {
      if (isCLBeacon(b, *wanted->beacon())) {
        seen = QLProximityFromCLProximity(static_cast<int>(b.proximity));
      }
    }
    const bool nearEnough = isNearEnough(seen, wanted->proximity());
    std::shared_ptr<const QLBeaconSensorSetting> was;
    if (current) {
      for (const auto& d : *current) {
        if (sameBeacon(*d->beacon(), *wanted->beacon())) was = d;
      }
    }
    if (nearEnough) {
      if (!was || was->proximity() != seen) setDetectedRange(seen, wanted->beacon());
    } else if (was) {
      lost.push_back(was);
    }
  }
  // Still in the region: ranging goes on, only the detection ends.
  if (!lost.empty()) dropDetections(lost);
}

void QLCoreLocationBeaconSensor::didDetectRegionForBeacon(const QLBeaconSensorSetting& setting) {
  const auto& beacon = *setting.beacon();
  const BeaconRegion region = clBeaconRegionForBeacon(beacon);
  {
    std::lock_guard lock(mutex_);
    if (!ranging_.insert(region.identifier).second) return;
  }
  log(__LINE__,
      fmt::format("Starting to range for beacon {}: Required proximity: {}", beacon.name(),
                  QLBeaconSensorSetting::proximityName(setting.proximity())));
  onMain([region](LocationManager& m) { m.startRangingBeaconsInRegion(region); });
  QLSessionLogger::logData(fmt::format("{}, {}", kDiscoveryStartedTag, beacon.uuid()),
                           QLSessionLogger::kSDKLogSuffix, installRef_(), true);
  Events::beaconDiscoveryStarted(
      beacon.ID().value_or(""), beacon.name(),
      static_cast<Proximity>(QLCLProximityFromQLProximity(setting.proximity())));
}

void QLCoreLocationBeaconSensor::setDetectedRange(int proximity,
                                                  const std::shared_ptr<const QLBeacon>& beacon) {
  std::lock_guard detecting(detectedMutex_);
  Settings next = detected_.get().value_or(Settings{});
  std::erase_if(next, [&](const auto& s) { return sameBeacon(*s->beacon(), *beacon); });
  next.push_back(std::make_shared<const QLBeaconSensorSetting>(beacon, proximity));
  detected_.set(std::move(next));
}

void QLCoreLocationBeaconSensor::removeBeaconDetection(const Settings& settings) {
  std::lock_guard detecting(detectedMutex_);
  for (const auto& s : settings) {
    log(__LINE__, fmt::format("No longer ranging for beacon {}", s->beacon()->name()));
    stopRanging(clBeaconRegionForBeacon(*s->beacon()));
  }
  dropDetections(settings);
}

void QLCoreLocationBeaconSensor::dropDetections(const Settings& settings) {
  // A copy: the collection observers received at the last change stays as they saw it.
  std::lock_guard detecting(detectedMutex_);
  Settings next = detected_.get().value_or(Settings{});
  std::erase_if(next, [&](const auto& d) {
    return std::any_of(settings.begin(), settings.end(),
                       [&](const auto& s) { return s->isEqual(*d); });
  });
  log(__LINE__, "Detected beacons copied for observers after remove");
  detected_.set(std::move(next));
}

}  // namespace zanthe
