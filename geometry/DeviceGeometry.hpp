// DeviceGeometry: the shape that stands for the device at one fix — the fix's point, or the
// segment from the previously evaluated fix to this one — together with that fix.
//
//   DeviceGeometry device{GeoLine(locationPoint(previous), locationPoint(fix)), fix};
//   auto hits = fences.geometriesHitting(device.geometry);
#pragma once

#include "geometry/Geometry.hpp"
#include "platform/Location.hpp"

namespace zanthe {

struct DeviceGeometry {
  Geometry geometry;
  Location location;
};

}  // namespace zanthe
