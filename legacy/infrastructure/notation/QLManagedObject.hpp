// QLManagedObject: the base of the older layer's model objects that live in a managed-object
// cache (rule sets, actions, fences, beacons, devices), known there by class and identifier.
//
//   struct QLBeacon : QLManagedObject { std::string name; };
//   builder.addClass<QLBeacon, QLManagedObject>("QLBeacon").property("name", &QLBeacon::name);
//
// The registry's built-in class "QLManagedObject" carries the properties "ID" and
// "creationTime" (seconds since 1970), so every subclass writes and reads them.
#pragma once

#include <string>

#include "legacy/infrastructure/notation/QLObject.hpp"

namespace zanthe {

class QLManagedObject : public QLObject {
 public:
  std::string ID;
  double creationTime = 0;

 protected:
  QLManagedObject() = default;
};

}  // namespace zanthe
