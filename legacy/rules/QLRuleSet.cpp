/*
 * Answers questions about a whole rule set by walking its rules and merging what their filters and
 * actions report, and cleans the set by removing unusable entries. Queries skip null rules,
 * whereas validation fails on them. The lookup index is built on demand and cached under a lock;
 * each cleaning step drops it when it has removed something, so the next request builds it from
 * the remaining rules.
 */
#include "legacy/rules/QLRuleSet.hpp"

#include <algorithm>
#include <unordered_set>

#include "legacy/rules/QLRemovableIteration.hpp"
#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLFiredRule.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

namespace {

// In first-seen order. Several holders of a rule set ask for its fences at each new set, so the
// repeats are found by hashing rather than by a scan per item.
template <class T, class Query>
std::vector<T> unionOver(const QLRuleSet::Rules& rules, Query query) {
  std::vector<T> all;
  std::unordered_set<T> seen;
  for (const auto& rule : rules) {
    if (!rule || !rule->filter()) continue;
    for (auto& item : query(*rule->filter())) {
      // The item must be inserted, and so copied, before it is moved into the result. Pointers are
      // compared by address: filters giving {A, B} and {B, C} yield A, B, C, but two separate
      // fence objects with equal content both stay.
      if (seen.insert(item).second) all.push_back(std::move(item));
    }
  }
  return all;
}

}  // namespace

bool QLRuleSet::containsRule(const QLRule& rule) const {
  return std::ranges::any_of(rules_, [&](const std::shared_ptr<QLRule>& r) {
    return r && QLDeepComparison(r.get(), &rule);
  });
}

std::vector<std::shared_ptr<QLRuleFence>> QLRuleSet::fences() const {
  return unionOver<std::shared_ptr<QLRuleFence>>(rules_,
                                                 [](const QLFilter& f) { return f.fences(); });
}

std::vector<std::shared_ptr<QLBeacon>> QLRuleSet::beacons() const {
  return unionOver<std::shared_ptr<QLBeacon>>(rules_,
                                              [](const QLFilter& f) { return f.beacons(); });
}

std::vector<const QLBeaconFilter*> QLRuleSet::beaconFilters() const {
  return unionOver<const QLBeaconFilter*>(rules_,
                                          [](const QLFilter& f) { return f.beaconFilters(); });
}

std::vector<QLSpatialObjectPtr> QLRuleSet::spatialObjects() const {
  return unionOver<QLSpatialObjectPtr>(rules_,
                                       [](const QLFilter& f) { return f.spatialObjects(); });
}

std::vector<std::pair<QLSpatialObjectPtr, std::size_t>> QLRuleSet::countedSpatialObjects() const {
  std::vector<std::pair<QLSpatialObjectPtr, std::size_t>> counted;
  for (const auto& rule : rules_) {
    if (!rule || !rule->filter()) continue;
    for (const auto& [object, n] : rule->filter()->countedSpatialObjects()) {
      const auto it =
          std::ranges::find(counted, object, &std::pair<QLSpatialObjectPtr, std::size_t>::first);
      if (it == counted.end()) {
        counted.emplace_back(object, n);
      } else {
        // Counts add up over the rules: an object counted 2 in one filter and 1 in another ends
        // with 3, at the place where it was first seen.
        it->second += n;
      }
    }
  }
  return counted;
}

std::set<QLZoneInfo> QLRuleSet::createZoneInfos() const {
  // Elements of a std::set cannot be changed in place, so the zones are completed in a vector and
  // moved to the set's order only at the end.
  std::vector<QLZoneInfo> zones;  // in rule order while being filled
  // Runs parallel to the zones, one flag each. A flag is needed because custom data that was taken
  // may itself be empty, and a later rule must not replace it.
  std::vector<bool> hasCustomData;
  const auto addOnce = [](auto& list, const auto& item) {
    if (item && std::ranges::find(list, item) == list.end()) list.push_back(item);
  };
  for (const auto& rule : rules_) {
    if (!rule) continue;
    const QLFiredRule fired = QLFiredRule::actionsOf(*rule);
    // Without a zone action the rule belongs to no zone, so its fences and beacons are left out.
    if (!fired.zoneAction) continue;
    auto found = std::ranges::find(zones, fired.zoneAction->zoneId(), &QLZoneInfo::ID);
    if (found == zones.end()) {
      zones.push_back(fired.zoneAction->zoneInfo());
      hasCustomData.push_back(false);
      // Adding to the vector may move its elements, so the iterator is taken afresh.
      found = zones.end() - 1;
    }
    const auto index = static_cast<std::size_t>(found - zones.begin());
    if (fired.notificationAction && !hasCustomData[index]) {
      found->customData = fired.notificationAction->customDataValues();
      hasCustomData[index] = true;
    }
    if (!rule->filter()) continue;
    for (const auto& fence : rule->filter()->fences()) {
      addOnce(found->fences, std::shared_ptr<const QLRuleFence>(fence));
    }
    for (const auto& beacon : rule->filter()->beacons()) {
      addOnce(found->beacons, std::shared_ptr<const QLBeacon>(beacon));
    }
  }
  return {zones.begin(), zones.end()};
}

std::shared_ptr<const QLRuleSetIndex> QLRuleSet::index() const {
  // The lock is held while the index is built, so simultaneous first callers get the same one. The
  // index constructor must not call index() on this set, as the mutex is not recursive.
  std::lock_guard lock(indexCache_.mutex);
  if (!indexCache_.index) indexCache_.index = std::make_shared<const QLRuleSetIndex>(*this);
  return indexCache_.index;
}

bool QLRuleSet::valid() const {
  // A set without rules passes this test, and a missing date range sets no limit.
  return std::ranges::all_of(rules_,
                             [](const std::shared_ptr<QLRule>& r) { return r && r->valid(); }) &&
         (!validDateRange_ || !validDateRange_->isEmpty());
}

bool QLRuleSet::removeInvalidRuleActions() {
  bool removed = false;  // this call's own: a later call starts again
  for (const auto& rule : rules_) {
    if (!rule) continue;
    QLRemovableIteration(
        rule->actions().items(), [&](const QLObjectPtr& element, bool&, bool& remove) {
          // The cast of a null element also gives null, so empty entries are removed here. An
          // action that does not declare validity fails both tests and stays.
          if (dynamic_cast<const QLAction*>(element.get()) == nullptr) {
            remove = true;
          } else if (const auto* v = dynamic_cast<const QLPValidatable*>(element.get())) {
            remove = !v->valid();
          }
          removed = removed || remove;
        });
  }
  // The cached index is kept when nothing was removed; holders of an index obtained earlier keep
  // theirs in either case.
  if (removed) indexCache_.reset();
  return removed;
}

bool QLRuleSet::removeInvalidSetupTeardownActions() {
  bool removed = false;
  // One test serves both lists, so the result tells whether either lost an entry. Null entries
  // fail the cast and stay, unlike in a rule's actions.
  const auto test = [&](const QLObjectPtr& element, bool&, bool& remove) {
    if (const auto* v = dynamic_cast<const QLPValidatable*>(element.get())) remove = !v->valid();
    removed = removed || remove;
  };
  QLRemovableIteration(setupActions_->items(), test);
  QLRemovableIteration(teardownActions_->items(), test);
  if (removed) indexCache_.reset();
  return removed;
}

bool QLRuleSet::removeRulesWithInvalidFilters() {
  bool removed = false;
  QLRemovableIteration(rules_, [&](const std::shared_ptr<QLRule>& rule, bool&, bool& remove) {
    // The null test must come first, as it guards the call to valid().
    remove = !rule || !rule->valid();
    removed = removed || remove;
  });
  if (removed) indexCache_.reset();
  return removed;
}

}  // namespace zanthe
