// QLFilter: a node of a rule's condition — a tree of node filters (composite, countable) over
// criteria (fences, beacons) and spans (times of day, dates, headings, speeds, battery levels).
// This header gives the tree-wide queries the evaluator and the trackers use: which spatial
// objects, fences, beacons and beacon filters a tree holds.
//
//   filter->enumerateFiltersUsingBlock([](const QLFilter& f, bool& stop) { ... });
//   auto fences = rule->filter()->fences();  // in the order the walk meets them, each once
//
// The walk visits the receiver first, then each child's subtree in order (depth first). A tree
// that holds itself is walked once through each node: a node met again is skipped. Filters are
// built before the rule set is shared and not changed afterwards, except `lastEvaluation`, the
// crossings of countable filters and the criterion bindings, which belong to the evaluator's
// mutex.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/filters/QLCriteria.hpp"
#include "legacy/rules/ranges/QLRangeSet.hpp"

namespace zanthe {

class QLFilter;
class QLBeaconFilter;
using QLFilterPtr = std::shared_ptr<QLFilter>;
using QLSpatialObjectPtr = std::shared_ptr<const QLPSpatialObject>;

// Declared by filters that have children.
class QLPNodeFilter {
 public:
  virtual ~QLPNodeFilter() = default;
  virtual const std::vector<QLFilterPtr>& childFilters() const = 0;
};

class QLFilter : public QLClass<QLFilter>, public QLPValidatable {
 public:
  static constexpr std::string_view kClassName = "QLFilter";

  bool lastEvaluation() const { return lastEvaluation_; }
  void setLastEvaluation(bool value) { lastEvaluation_ = value; }

  // Whether the filter passes for the criteria now: its own verdict, kept as `lastEvaluation`.
  bool evaluate(const QLFilterEvaluationContext& context);

  // The daily times and the dates at which the filter applies; empty for filters that do not
  // restrict them. Node filters give the union of their children's.
  virtual QLTimeOfDayRangeSet timeOfDayRangeSet() const { return {}; }
  virtual QLDateRangeSet dateRangeSet() const { return {}; }
  // Whether the filter can be evaluated at all (its criteria present, its spans of its kind).
  bool valid() const override { return true; }
  // The same class and, for node filters, deep-equal children in order. Not declared as deep
  // comparison: deep comparison treats a plain QLFilter as a value of unknown kind.
  bool isDeepEqual(const QLObject& other) const;

  // Depth first from the receiver; `block(filter, stop)` ends the walk by setting stop.
  void enumerateFiltersUsingBlock(const std::function<void(const QLFilter&, bool&)>& block) const;
  bool anyFilterPassingTest(const std::function<bool(const QLFilter&)>& test) const;

  // The spatial object a filter of the tree stands for: a fence filter's fence, a beacon filter's
  // beacon, nullptr for the rest.
  QLSpatialObjectPtr spatialObjectForFilter(const QLFilter& filter) const;
  // Each spatial object once, in walk order.
  std::vector<QLSpatialObjectPtr> spatialObjects() const;
  // Each spatial object with the number of filters that stand for it, in walk order.
  std::vector<std::pair<QLSpatialObjectPtr, std::size_t>> countedSpatialObjects() const;
  std::vector<std::shared_ptr<QLRuleFence>> fences() const;
  std::vector<std::shared_ptr<QLBeacon>> beacons() const;
  // The beacon filters whose beacon is valid; they live as long as the tree.
  std::vector<const QLBeaconFilter*> beaconFilters() const;

 protected:
  QLFilter() = default;
  // The verdict of this kind of filter. A filter of no known kind never passes.
  virtual bool evaluateInternal(const QLFilterEvaluationContext& /*context*/) { return false; }

 private:
  bool lastEvaluation_ = false;
};

}  // namespace zanthe
