/*
 * Matches an overlay to a record by address first, then by identifier.
 */
#include "legacy/rules/map_overlays/QLPSpatialObjectInfoOverlay.hpp"

namespace zanthe {

bool QLOverlayStandsFor(const QLPSpatialObjectInfoOverlay& overlay,
                        const QLPSpatialObjectInfo& object) {
  const auto info = overlay.spatialObjectInfo();
  if (!info) return false;
  if (info.get() == &object) return true;
  // Two empty identifiers would compare equal, hence has_value().
  return info->ID().has_value() && info->ID() == object.ID();
}

}  // namespace zanthe
