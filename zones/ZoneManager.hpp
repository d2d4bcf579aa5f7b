// ZoneManager: holds the downloaded zones, finds the zone of a geofeature, and answers which
// fences and beacons are active now: those of the zones whose enablement condition holds, or in
// which the device is checked in. Each evaluation starts from a fresh ZoneState: the store
// "zoneState" is opened for the zone states but nothing feeds it hits yet, so it is neither read
// nor written.
//
//   auto manager = ZoneManager::create().value();
//   manager->setZones(page.zones);
//   FenceCollection fences(manager->enabledFences());
//
// Thread-safe: a mutex guards the zones and the lookup derived from them. Conditions are
// evaluated outside it.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/support/storage/DiskDictionary.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"
#include "platform/Signal.hpp"
#include "zones/Zone.hpp"
#include "zones/ZoneEvaluationContext.hpp"
#include "zones/ZoneState.hpp"
#include "zones/conditions/TimeZone.hpp"
#include "zones/fences/FenceList.hpp"
#include "zones/fences/HittingGeoFeature.hpp"

namespace zanthe {

class ZoneManager {
 public:
  static constexpr std::string_view kZoneStateDictionaryName = "zoneState";

  // Opens the disk dictionary "zoneState" (creating its directory); fails when it cannot.
  // REQUIRES: `clock` outlives the manager.
  static std::expected<std::unique_ptr<ZoneManager>, Error> create(
      const Clock& clock = Clock::system(), TimeZone timeZone = TimeZone::current());

  std::vector<Zone> zones() const;
  // Replaces the zones and rebuilds the geofeature lookup from them alone; a later geofeature
  // with the same identifier replaces an earlier one.
  void setZones(std::vector<Zone> zones);

  // The zone holding the geofeature with this identifier, per the lookup above.
  std::optional<Zone> zoneForGeoFeature(const std::string& geoFeatureId) const;

  // Computed at each call: zone order, then geofeature order within a zone. A geofeature of two
  // enabled zones appears once for each.
  std::vector<Fence> enabledFences() const;
  // The same list as a snapshot: the one handed out last (same version) while the computed list
  // stays identical to it in every field, a new version when it changes.
  FenceList enabledFenceList() const;
  std::vector<Beacon> enabledBeacons() const;

  // Accepted and ignored until hit tracking feeds zone states.
  void handleHittingGeoFeatures(const std::vector<HittingGeoFeature>& features,
                                GeoFeatureType type);

  DiskDictionary<std::string, ZoneState>& zoneStates() { return zoneStates_; }
  // Nothing fires it yet; it keeps no last value.
  Signal<bool>& hasPendingCheckOuts() { return hasPendingCheckOuts_; }

 private:
  ZoneManager(DiskDictionary<std::string, ZoneState> zoneStates, const Clock& clock,
              TimeZone timeZone);

  std::vector<GeoFeature> enabledFeatures(GeoFeatureType type) const;
  ZoneEvaluationContext loadContext(const Zone& zone) const;

  DiskDictionary<std::string, ZoneState> zoneStates_;
  const Clock& clock_;
  TimeZone timeZone_;
  Signal<bool> hasPendingCheckOuts_;

  mutable std::mutex mutex_;  // guards zones_ and featureToZoneLookup_
  std::vector<Zone> zones_;
  std::unordered_map<std::string, std::size_t> featureToZoneLookup_;  // index into zones_
  mutable std::mutex listMutex_;                                      // guards lastFenceList_
  mutable std::optional<FenceList> lastFenceList_;
};

}  // namespace zanthe
