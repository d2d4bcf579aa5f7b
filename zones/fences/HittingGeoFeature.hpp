// HittingGeoFeature: a geofeature the device hit, with the fix at which the hit was found and,
// for beacons, the proximity the beacon service reported.
//
//   HittingGeoFeature hit{fence, std::nullopt, location};
//   hit.location.speed;  // read by the speed condition
#pragma once

#include <optional>

#include "platform/Location.hpp"
#include "zones/GeoFeature.hpp"

namespace zanthe {

struct HittingGeoFeature {
  GeoFeature geofeature;
  std::optional<Proximity> proximity;  // absent for fence hits
  Location location;
};

}  // namespace zanthe
