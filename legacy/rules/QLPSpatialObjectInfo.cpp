#include "legacy/rules/QLPSpatialObjectInfo.hpp"

#include <fmt/format.h>

#include "legacy/rules/QLBeaconInfo.hpp"
#include "legacy/rules/QLFenceInfo.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {

namespace {

std::string at(const QLPoint& point) {
  return fmt::format("{:.6f},{:.6f}", point.latitude(), point.longitude());
}

}  // namespace

std::shared_ptr<const QLPSpatialObjectInfo> QLInfoFromSpatialObject(
    const QLPSpatialObject& object) {
  if (const auto* fence = dynamic_cast<const QLRuleFence*>(&object)) {
    return QLFenceInfo::infoForFence(*fence);
  }
  if (const auto* beacon = dynamic_cast<const QLBeacon*>(&object)) {
    return QLBeaconInfo::infoForBeacon(*beacon);
  }
  return nullptr;
}

std::shared_ptr<const QLFenceInfo> QLFenceInfo::infoForFence(const QLRuleFence& fence) {
  return std::make_shared<const QLFenceInfo>(fence.ID(), fence.name(), fence.accuracy(),
                                             fence.geometry());
}

std::string QLFenceInfo::summary() const {
  const QLGeometry* shape = geometry_.get();
  if (const auto* circle = dynamic_cast<const QLCircle*>(shape)) {
    return fmt::format("circle {} radius {:.1f} m", at(circle->center()), circle->radius());
  }
  if (const auto* polygon = dynamic_cast<const QLPolygon*>(shape)) {
    return fmt::format("polygon of {} vertices around {}", polygon->vertices().size(),
                       at(polygon->centroid()));
  }
  if (const auto* line = dynamic_cast<const QLLineString*>(shape)) {
    return fmt::format("line of {} vertices", line->vertices().size());
  }
  if (const auto* point = dynamic_cast<const QLPoint*>(shape)) return "point " + at(*point);
  if (const auto* box = dynamic_cast<const QLBoundingBox*>(shape)) {
    return fmt::format("box {} to {}", at(box->southWest()), at(box->northEast()));
  }
  return "no shape";
}

std::shared_ptr<const QLBeaconInfo> QLBeaconInfo::infoForBeacon(const QLBeacon& beacon) {
  return std::make_shared<const QLBeaconInfo>(beacon.ID(), beacon.name(), beacon.uuid(),
                                              beacon.major(), beacon.minor());
}

std::string QLBeaconInfo::summary() const {
  return fmt::format("beacon {} {}.{}", uuid_, major_, minor_);
}

}  // namespace zanthe
