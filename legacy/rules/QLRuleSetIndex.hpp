// QLRuleSetIndex: what the holders of one rule set look up at every fix, check-in and check-out,
// made once from the set and then shared read-only: the set's fences in order with a spatial index
// of their shapes, the zones as the host sees them by identifier, the first rule of each zone, and
// which rules a fence gates (a rule is gated by a fence when its filter cannot pass unless that
// fence's filter passes).
//
//   const auto index = ruleSet->index();
//   const QLZoneInfo* zone = index->zoneInfo(zoneId);             // null when not in the set
//   for (std::size_t f : index->fencesNear(QLCircle(device, 50))) index->fences()[f] ...
//
// The index only narrows: every answer of `fencesNear` is a candidate that the caller still tests
// exactly; every fence that touches the reference is among them. Immutable after construction, so
// it may be read from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/actions/QLFiredRule.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "legacy/rules/geometry/QLGeometryCollection.hpp"

namespace zanthe {

class QLRule;
class QLRuleSet;
class QLBeaconFilter;

// The fences of one list in order, with an index of their shapes. Fences without a shape hold an
// empty place and are never candidates.
class QLFenceIndex {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  // `narrowing` off: every fence is a candidate of every query, the answer of a walk of the whole
  // list (for comparisons).
  enum class Narrowing { on, off };
  explicit QLFenceIndex(Fences fences, Narrowing narrowing = Narrowing::on);

  const Fences& fences() const { return fences_; }
  // Whether some fence is of the high accuracy class (QLFence::kHighAccuracy), or of another.
  bool holdsAccuracy(bool high) const { return high ? holdsHigh_ : holdsOther_; }
  // Ascending positions in `fences()` of the fences that could touch `reference`.
  std::vector<std::size_t> fencesNear(const QLGeometry& reference) const;

 private:
  Fences fences_;
  QLArrayGeometryCollection shapes_;
  std::vector<std::size_t> positions_;  // of each shape in `shapes_`, in `fences_`
  Narrowing narrowing_;
  bool holdsHigh_ = false;
  bool holdsOther_ = false;
};

class QLRuleSetIndex {
 public:
  explicit QLRuleSetIndex(const QLRuleSet& ruleSet);

  // The unions over the rules' filters, each object once, in rule order (as the set answers them).
  const std::vector<std::shared_ptr<QLRuleFence>>& fences() const { return fences_; }
  const std::vector<std::shared_ptr<QLBeacon>>& beacons() const { return beacons_; }
  const std::vector<const QLBeaconFilter*>& beaconFilters() const { return beaconFilters_; }
  const std::shared_ptr<const QLFenceIndex>& fenceIndex() const { return fenceIndex_; }
  std::vector<std::size_t> fencesNear(const QLGeometry& reference) const {
    return fenceIndex_->fencesNear(reference);
  }

  const std::set<QLZoneInfo>& zoneInfos() const { return zoneInfos_; }
  // Positions in `fences()` of the fences of this identifier.
  std::span<const std::size_t> fencesWithId(const std::string& id) const;
  const QLZoneInfo* zoneInfo(const std::string& zoneId) const;
  // The actions of the first rule of the zone.
  std::optional<QLFiredRule> firstOfZone(const std::string& zoneId) const;

  // Whether the rule's filter cannot pass unless one of its gating fences' filters passes, and
  // holds no countable filter (whose crossings are state that any evaluation may change).
  bool isFenceGated(const QLRule& rule) const;
  // The rules gated by the fence at `position` of `fences()`.
  std::span<const QLRule* const> rulesGatedBy(std::size_t position) const;

 private:
  std::vector<std::shared_ptr<QLRuleFence>> fences_;
  std::vector<std::shared_ptr<QLBeacon>> beacons_;
  std::vector<const QLBeaconFilter*> beaconFilters_;
  std::shared_ptr<const QLFenceIndex> fenceIndex_;
  std::unordered_map<std::string, std::vector<std::size_t>> fencesById_;
  std::set<QLZoneInfo> zoneInfos_;
  std::map<std::string, QLFiredRule, std::less<>> firstOfZone_;
  std::unordered_set<const QLRule*> gated_;
  // The rules gated by fence f are gatedRules_[gatedFrom_[f] .. gatedFrom_[f + 1]).
  std::vector<std::size_t> gatedFrom_;
  std::vector<const QLRule*> gatedRules_;
};

}  // namespace zanthe
