// QLRuleModelNotation: the rule model's classes as the object-graph notation knows them — rules,
// rule sets, filters of every kind, ranges and range sets, times of day and calendar dates,
// shapes, fences, beacons and actions — each under its notation name with the properties its
// `kProperties` lists — and the rules response with its device configuration
// (provider/QLConfigurationObject.hpp).
//
//   auto serializer = QLKorvaneStringConfiguration(QLRuleModelNotation::typeRegistry());
//   auto text = serializer.stringForObject(ruleSet);
//
// The registry is built once, on first use, and is immutable afterwards (any thread may share
// it). Properties that a class keeps by value (a circle's centre, a polygon's vertices, a
// filter's range set) are written as objects of their own and rebuilt through the class's
// constructor when read, so derived values (bounding boxes, centroids) stay consistent. A fence
// is written under the notation name "QLFence".
#pragma once

#include <memory>

#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

struct QLRuleModelNotation {
  // Adds the rule model's classes to `builder`, which must hold the built-in classes
  // (QLTypeRegistry::builder()).
  static void registerClasses(QLTypeRegistry::Builder& builder);
  // The built-in classes and the rule model's.
  static std::shared_ptr<const QLTypeRegistry> typeRegistry();
};

}  // namespace zanthe
