// QLPSpatialObjectInfo: the information record of a fence or beacon as the host and the stored
// pending events see it — identifier, name, description and, for a fence, its shape — apart from
// the rule set's live objects. QLFenceInfo and QLBeaconInfo are its two kinds;
// QLInfoFromSpatialObject makes the record of a fence or beacon.
//
//   if (auto info = QLInfoFromSpatialObject(*fence)) log(info->name() + ": " + info->summary());
//
// Records are immutable once made; share them across threads freely.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "legacy/rules/QLPSpatialObject.hpp"
#include "legacy/rules/geometry/QLGeometry.hpp"

namespace zanthe {

class QLPSpatialObjectInfo {
 public:
  virtual ~QLPSpatialObjectInfo() = default;
  virtual const std::optional<std::string>& ID() const = 0;
  virtual const std::string& name() const = 0;
  virtual const std::string& description() const = 0;
  // The fence's shape; null for a beacon.
  virtual const std::shared_ptr<const QLGeometry>& geometry() const = 0;
  // One line on where the object is: the shape of a fence (kind, centre or corners, size) or the
  // identity of a beacon (UUID, major, minor).
  virtual std::string summary() const = 0;
};

// The record of a fence (QLFenceInfo) or a beacon (QLBeaconInfo); null for any other object.
std::shared_ptr<const QLPSpatialObjectInfo> QLInfoFromSpatialObject(const QLPSpatialObject& object);

}  // namespace zanthe
