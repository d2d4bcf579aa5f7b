#include "zones/ZoneManager.hpp"

#include <algorithm>

namespace zanthe {

std::expected<std::unique_ptr<ZoneManager>, Error> ZoneManager::create(const Clock& clock,
                                                                       TimeZone timeZone) {
  auto states = DiskDictionary<std::string, ZoneState>::create(kZoneStateDictionaryName);
  if (!states) return std::unexpected(states.error());
  return std::unique_ptr<ZoneManager>(new ZoneManager(std::move(*states), clock, timeZone));
}

ZoneManager::ZoneManager(DiskDictionary<std::string, ZoneState> zoneStates, const Clock& clock,
                         TimeZone timeZone)
    : zoneStates_(std::move(zoneStates)), clock_(clock), timeZone_(timeZone) {}

std::vector<Zone> ZoneManager::zones() const {
  std::lock_guard lock(mutex_);
  return zones_;
}

void ZoneManager::setZones(std::vector<Zone> zones) {
  std::unordered_map<std::string, std::size_t> lookup;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    for (const auto& feature : zones[i].geofeatures) lookup[feature.geoFeatureId()] = i;
  }
  std::lock_guard lock(mutex_);
  zones_ = std::move(zones);
  featureToZoneLookup_ = std::move(lookup);
}

std::optional<Zone> ZoneManager::zoneForGeoFeature(const std::string& geoFeatureId) const {
  std::lock_guard lock(mutex_);
  const auto found = featureToZoneLookup_.find(geoFeatureId);
  if (found == featureToZoneLookup_.end()) return std::nullopt;
  return zones_[found->second];
}

ZoneEvaluationContext ZoneManager::loadContext(const Zone& zone) const {
  // Every evaluation starts from the initial state: nothing records hits in the store yet.
  return ZoneEvaluationContext(zone, clock_, timeZone_);
}

std::vector<GeoFeature> ZoneManager::enabledFeatures(GeoFeatureType type) const {
  const std::vector<Zone> zones = this->zones();
  std::vector<GeoFeature> enabled;
  for (const auto& zone : zones) {
    auto context = loadContext(zone);
    // Read before the condition runs: a dwell-time leaf writes an entry date into the state.
    const bool wasCheckedIn = context.isCheckedIn();
    const bool isEnabled = zone.zoneEnablement->evaluate(context) || wasCheckedIn;
    if (!isEnabled) continue;
    for (const auto& feature : zone.geofeatures) {
      if (feature.type() == type) enabled.push_back(feature);
    }
  }
  return enabled;
}

std::vector<Fence> ZoneManager::enabledFences() const {
  std::vector<Fence> fences;
  for (const auto& feature : enabledFeatures(GeoFeatureType::fence)) {
    fences.push_back(*feature.fence());
  }
  return fences;
}

FenceList ZoneManager::enabledFenceList() const {
  std::vector<Fence> fences = enabledFences();
  std::lock_guard lock(listMutex_);
  if (!lastFenceList_ ||
      !std::ranges::equal(lastFenceList_->fences(), fences,
                          [](const Fence& a, const Fence& b) { return a.isIdenticalTo(b); })) {
    lastFenceList_ = FenceList(std::move(fences));
  }
  return *lastFenceList_;
}

std::vector<Beacon> ZoneManager::enabledBeacons() const {
  std::vector<Beacon> beacons;
  for (const auto& feature : enabledFeatures(GeoFeatureType::beacon)) {
    beacons.push_back(*feature.beacon());
  }
  return beacons;
}

void ZoneManager::handleHittingGeoFeatures(const std::vector<HittingGeoFeature>&, GeoFeatureType) {}

}  // namespace zanthe
