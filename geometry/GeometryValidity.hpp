// geometryFault: whether a shape can lie on the earth at all. A shape with a coordinate that is
// not a finite number, a latitude beyond the poles, a longitude beyond ±180, a circle whose radius
// is negative or not finite, or a polygon without a vertex measures nonsense distances; callers
// keep such shapes out of what they query.
//
//   if (auto fault = geometryFault(fence.geometry())) logger->warn("left out: " + *fault);
//
// Pure; safe from any thread.
#pragma once

#include <optional>
#include <string>

#include "geometry/Geometry.hpp"

namespace zanthe {

// Nothing when the shape is sound, else a short English text naming the first fault found
// ("latitude 200.0 is beyond the poles").
std::optional<std::string> geometryFault(const Geometry& geometry);

}  // namespace zanthe
