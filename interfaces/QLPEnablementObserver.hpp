// QLPEnablementObserver: an object told when rules of the current rule set, or the spatial objects
// (fences, beacons) they hold, are switched off or on again, e.g. when the host disables a zone
// or a zone leaves its time window.
//
//   observer->enablementOfRules(rules, false);           // suppressed
//   observer->enablementOfSpatialObjects(objects, true);  // released again
//
// The rules and spatial objects are defined with the rule set (legacy/rules); here they are only
// named. Each observer follows what it needs and leaves the other at its default, which does
// nothing: the engine evaluates rules, the trackers refresh what they watch. A call may come on
// any thread; an observer that has work to do queues it on its own queue.
#pragma once

#include <memory>
#include <vector>

namespace zanthe {

class QLRule;
class QLPSpatialObject;

class QLPEnablementObserver {
 public:
  using Rules = std::vector<std::shared_ptr<QLRule>>;
  using SpatialObjects = std::vector<std::shared_ptr<const QLPSpatialObject>>;

  virtual ~QLPEnablementObserver() = default;

  // `enabled` is false for rules or objects that were switched off, true for those switched on.
  virtual void enablementOfRules(const Rules& /*rules*/, bool /*enabled*/) {}
  virtual void enablementOfSpatialObjects(const SpatialObjects& /*objects*/, bool /*enabled*/) {}
};

}  // namespace zanthe
