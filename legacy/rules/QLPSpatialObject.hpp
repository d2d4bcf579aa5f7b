// QLPSpatialObject: what fences and beacons share as the objects a rule triggers on — an
// identifier and a name.
//
//   for (const auto& object : ruleSet->spatialObjects()) log(object->name());
#pragma once

#include <optional>
#include <string>

namespace zanthe {

class QLPSpatialObject {
 public:
  virtual ~QLPSpatialObject() = default;
  virtual std::optional<std::string> ID() const = 0;
  virtual const std::string& name() const = 0;
};

}  // namespace zanthe
