/*
 * Builds the lookup tables of one rule set in the constructors, so that the const queries
 * afterwards only read them. Fences are known by their position in the set's list: the shape
 * index, the identifier table and the gate table all speak in those positions. The rules are
 * walked once, in order, to keep the first rule of each zone and to file each gated rule under one
 * fence.
 */
#include "legacy/rules/QLRuleSetIndex.hpp"

#include <algorithm>
#include <unordered_map>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"

namespace zanthe {

QLFenceIndex::QLFenceIndex(Fences fences, Narrowing narrowing)
    : fences_(std::move(fences)), narrowing_(narrowing) {
  std::vector<QLGeometryPtr> shapes;
  for (std::size_t i = 0; i < fences_.size(); ++i) {
    // A null entry keeps its place in the list but counts for neither accuracy class. A fence
    // without a shape does count there, though no query returns it.
    if (!fences_[i]) continue;
    (fences_[i]->accuracy() == QLFence::kHighAccuracy ? holdsHigh_ : holdsOther_) = true;
    if (!fences_[i]->geometry()) continue;
    shapes.push_back(fences_[i]->geometry());
    // With shapes on fences 0 and 2 only, `positions_` is {0, 2}, so shape 1 leads back to fence
    // 2.
    positions_.push_back(i);
  }
  shapes_.setGeometries(std::move(shapes));
  shapes_.prepareIndex();
}

std::vector<std::size_t> QLFenceIndex::fencesNear(const QLGeometry& reference) const {
  if (narrowing_ == Narrowing::off) return positions_;
  std::vector<std::size_t> found = shapes_.candidatePositions(reference);
  for (std::size_t& i : found) i = positions_[i];
  return found;  // ascending: positions_ ascends with the shapes
}

namespace {

bool holdsCountable(const QLFilter& filter) {
  return filter.anyFilterPassingTest(
      [](const QLFilter& node) { return dynamic_cast<const QLCountableFilter*>(&node) != nullptr; });
}

// A fence whose filter must pass for `filter` to pass; null when there is none. A composite
// passes only when every child does, so the gate of any child gates it.
const QLRuleFence* gateOf(const QLFilter& filter) {
  if (const auto* fence = dynamic_cast<const QLFenceFilter*>(&filter)) {
    // A fence filter that is not valid gives no gate, and the search goes on with its siblings.
    return fence->valid() ? fence->fence().get() : nullptr;
  }
  if (const auto* composite = dynamic_cast<const QLCompositeFilter*>(&filter)) {
    for (const auto& child : composite->childFilters()) {
      if (!child) continue;
      // The first gate found, depth first, ends the search, so a rule with several fence filters
      // is filed under one fence only.
      if (const QLRuleFence* gate = gateOf(*child)) return gate;
    }
  }
  return nullptr;
}

}  // namespace

QLRuleSetIndex::QLRuleSetIndex(const QLRuleSet& ruleSet)
    : fences_(ruleSet.fences()),
      beacons_(ruleSet.beacons()),
      beaconFilters_(ruleSet.beaconFilters()),
      fenceIndex_(std::make_shared<QLFenceIndex>(
          QLFenceIndex::Fences(fences_.begin(), fences_.end()))),
      zoneInfos_(ruleSet.createZoneInfos()) {
  std::unordered_map<const QLRuleFence*, std::size_t> positionOf;
  for (std::size_t i = 0; i < fences_.size(); ++i) {
    positionOf.emplace(fences_[i].get(), i);
    // Several fences may share an identifier; their positions are kept in ascending order.
    if (const auto id = fences_[i] ? fences_[i]->ID() : std::nullopt) fencesById_[*id].push_back(i);
  }
  std::vector<std::pair<std::size_t, const QLRule*>> gates;
  for (const auto& rule : ruleSet.rules()) {
    if (!rule) continue;
    QLFiredRule fired = QLFiredRule::actionsOf(*rule);
    // `try_emplace` leaves an existing entry alone, so later rules of the same zone do not replace
    // the first.
    if (fired.zoneAction) firstOfZone_.try_emplace(fired.zoneAction->zoneId(), std::move(fired));
    // Rules skipped here are in neither gate table: `isFenceGated` answers false for them.
    if (!rule->filter() || holdsCountable(*rule->filter())) continue;
    const QLRuleFence* gate = gateOf(*rule->filter());
    const auto position = gate != nullptr ? positionOf.find(gate) : positionOf.end();
    if (position == positionOf.end()) continue;
    gates.emplace_back(position->second, rule.get());
    gated_.insert(rule.get());
  }
  // The stable sort groups the rules by fence and keeps rule order within each group.
  std::ranges::stable_sort(gates, {}, &std::pair<std::size_t, const QLRule*>::first);
  gatedFrom_.assign(fences_.size() + 1, 0);
  // Counts go one place to the right, then are summed. With three fences and gates on 0, 2 and 2,
  // the counts {0, 1, 0, 2} become {0, 1, 1, 3}: fence 1 has an empty range, fence 2 has entries 1
  // and 2.
  for (const auto& [fence, rule] : gates) ++gatedFrom_[fence + 1];
  for (std::size_t f = 0; f < fences_.size(); ++f) gatedFrom_[f + 1] += gatedFrom_[f];
  gatedRules_.reserve(gates.size());
  for (const auto& [fence, rule] : gates) gatedRules_.push_back(rule);
}

std::span<const std::size_t> QLRuleSetIndex::fencesWithId(const std::string& id) const {
  const auto found = fencesById_.find(id);
  if (found == fencesById_.end()) return {};
  return found->second;
}

const QLZoneInfo* QLRuleSetIndex::zoneInfo(const std::string& zoneId) const {
  const auto found = zoneInfos_.find(QLZoneInfo{.ID = zoneId});
  // The pointer leads into `zoneInfos_`, so it must not outlive the index.
  return found != zoneInfos_.end() ? &*found : nullptr;
}

std::optional<QLFiredRule> QLRuleSetIndex::firstOfZone(const std::string& zoneId) const {
  const auto found = firstOfZone_.find(zoneId);
  if (found == firstOfZone_.end()) return std::nullopt;
  return found->second;
}

bool QLRuleSetIndex::isFenceGated(const QLRule& rule) const {
  return gated_.contains(&rule);
}

std::span<const QLRule* const> QLRuleSetIndex::rulesGatedBy(std::size_t position) const {
  if (position + 1 >= gatedFrom_.size()) return {};
  return std::span<const QLRule* const>(gatedRules_)
      .subspan(gatedFrom_[position], gatedFrom_[position + 1] - gatedFrom_[position]);
}

}  // namespace zanthe
