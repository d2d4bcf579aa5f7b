// RangedGeometry: a shape together with its distance in metres from something.
//
//   RangedGeometry ranged{fence, device.distanceTo(fence)};
#pragma once

#include "geometry/Geometry.hpp"

namespace zanthe {

struct RangedGeometry {
  Geometry geometry;
  double distance = 0;
};

}  // namespace zanthe
