/*
 * Turns changes in criterion values into fired rule actions, and keeps triggered zones quiet until
 * their records expire. Binding walks the filter trees, hands providers to the criteria and
 * observes each key once; a change then passes through `criterionDidChange`, `evaluateRules`,
 * `judge` and `fireActions`. Changing the rule set, the provider or the enabled flag unbinds
 * first, so the mappings, observations and raw rule pointers describe the set in force. Location
 * changes may take a shorter path that reads only ungated, passing and nearby rules. Zone records
 * live under their own mutex and affect evaluation only through the suppressions that
 * `shouldEvaluateRule` reads.
 */
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"

#include <algorithm>
#include <cmath>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"

namespace zanthe {

QLRuleEvaluator::QLRuleEvaluator(const QLPRuleEvaluatorEngine& engine, QLPZoneRecordStore& store,
                                 QLPStoredNotificationDispatcher& dispatcher, const Clock& clock)
    : engine_(engine), store_(store), dispatcher_(dispatcher), clock_(clock) {}

// Takes the lock so that an evaluation running on another thread finishes first, then drops the
// observations, whose callbacks hold a raw `this`.
QLRuleEvaluator::~QLRuleEvaluator() {
  std::lock_guard lock(mutex_);
  unbindRules();
}

void QLRuleEvaluator::setDelegate(std::weak_ptr<QLPRuleEvaluationDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void QLRuleEvaluator::setDependencyProvider(std::shared_ptr<QLPRuleDependencyProvider> provider) {
  std::lock_guard lock(mutex_);
  // Setting the same provider again keeps the observations in place and tells no observer.
  if (provider == dependencyProvider_) return;
  unbindRules();
  // Read before the move below overwrites the old provider. From A to null counts as discarded;
  // from null to A, or from A to B, counts as changed.
  const bool discarded = dependencyProvider_ && !provider;
  dependencyProvider_ = std::move(provider);
  // With a null provider this binds nothing, yet `enabled_` stays true, so the next provider is
  // bound without another `setEnabled`.
  if (enabled_) bindRules();
  if (discarded) {
    notifyObservers([this](QLPRuleEvaluatorObserver& o) { o.didDiscardDependencyProvider(*this); });
  } else {
    notifyObservers([this](QLPRuleEvaluatorObserver& o) { o.didChangeDependencyProvider(*this); });
  }
}

void QLRuleEvaluator::addObserver(std::weak_ptr<QLPRuleEvaluatorObserver> observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(std::move(observer));
}

// Expects `mutex_` to be held. Observers are called under it and may call back into the evaluator
// on the same thread, since the mutex is recursive.
void QLRuleEvaluator::notifyObservers(
    const std::function<void(QLPRuleEvaluatorObserver&)>& notify) {
  // Dead observers are dropped here and nowhere else, so they linger in the list until the next
  // notification.
  std::erase_if(observers_, [](const auto& o) { return o.expired(); });
  const auto observers = observers_;  // an observer may add another
  for (const auto& weak : observers) {
    if (const auto observer = weak.lock()) notify(*observer);
  }
}

void QLRuleEvaluator::setRuleHandler(RuleHandler handler) {
  std::lock_guard lock(mutex_);
  ruleHandler_ = std::move(handler);
}

void QLRuleEvaluator::setActionEnvironment(std::shared_ptr<const QLActionEnvironment> environment) {
  std::lock_guard lock(mutex_);
  actionEnvironment_ = std::move(environment);
}

std::shared_ptr<const QLActionEnvironment> QLRuleEvaluator::actionEnvironment() const {
  std::lock_guard lock(mutex_);
  return actionEnvironment_;
}

std::shared_ptr<const QLRuleSet> QLRuleEvaluator::ruleSet() const {
  std::lock_guard lock(mutex_);
  return ruleSet_;
}

std::shared_ptr<QLRuleSetState> QLRuleEvaluator::ruleSetState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// The order matters: unbinding clears raw pointers into the old set, saving reads `ruleSet_`
// before it is replaced, and the history is written into the new filters before binding can bring
// in a change to evaluate.
void QLRuleEvaluator::setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) {
  std::lock_guard lock(mutex_);
  unbindRules();
  saveCountableFilter();
  ruleSet_ = std::move(ruleSet);
  state_ = QLRuleSetState::stateForRuleSet(ruleSet_);
  recontructCountableFilter();
  if (enabled_) bindRules();
}

namespace {

// Calls `visit` for every countable filter of every rule of the set.
void forEachCountableFilter(const QLRuleSet& set,
                            const std::function<void(QLCountableFilter&)>& visit) {
  // Visits nested filters too, in the order of the rules; a countable filter that sits in two
  // rules' trees is visited once for each.
  for (const auto& rule : set.rules()) {
    if (!rule || !rule->filter()) continue;
    rule->filter()->enumerateFiltersUsingBlock([&](const QLFilter& node, bool&) {
      // Crossing history is run-time state of the filter, like its last evaluation.
      if (auto* countable = dynamic_cast<QLCountableFilter*>(const_cast<QLFilter*>(&node))) {
        visit(*countable);
      }
    });
  }
}

}  // namespace

void QLRuleEvaluator::saveCountableFilter() {
  // Returning before the clear keeps the history across a null set: going from A to null to B
  // still restores A's crossings into B.
  if (!ruleSet_) return;
  crossedFiltersSet_.clear();
  forEachCountableFilter(*ruleSet_, [&](QLCountableFilter& countable) {
    if (countable.crossedFilters().empty()) return;
    std::vector<QLCrossedFilter> array;
    const auto& children = countable.childFilters();
    // `i` counts null children as well, so a child's index is its true place in the list, here and
    // when the history is restored.
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (!children[i]) continue;
      const auto crossed = countable.crossedFilters().find(children[i].get());
      if (crossed == countable.crossedFilters().end()) continue;
      array.push_back({filterIdForFilter(*children[i], i), crossed->second});
    }
    // One array for each countable filter with a history, so that the crossings of separate
    // filters stay apart.
    crossedFiltersSet_.push_back(std::move(array));
  });
}

void QLRuleEvaluator::recontructCountableFilter() {
  if (!ruleSet_) return;
  forEachCountableFilter(*ruleSet_, [&](QLCountableFilter& countable) {
    const std::vector<QLCrossedFilter>* found = nullptr;
    const auto& children = countable.childFilters();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (!children[i]) continue;
      const std::string id = filterIdForFilter(*children[i], i);
      // The first child known to a saved array fixes that array for all later children, so one
      // filter never mixes the histories of two. Children passed over before that point were in no
      // array at all, so nothing of theirs is lost.
      if (found == nullptr) found = crossedFiltersArrayForFitlerId(id);
      if (found == nullptr) continue;
      // Restores the original crossing date, not the time of the rule-set change.
      if (const auto date = dateCrossedForFilterID(id, *found)) {
        countable.markCrossed(*children[i], *date);
      }
    }
  });
}

std::string QLRuleEvaluator::filterIdForFilter(const QLFilter& filter, std::size_t indexInParent) {
  if (const auto* f = dynamic_cast<const QLFenceFilter*>(&filter); f && f->fence()) {
    return "fence:" + f->fence()->ID().value_or("");
  }
  if (const auto* b = dynamic_cast<const QLBeaconFilter*>(&filter); b && b->beacon()) {
    return "beacon:" + b->beacon()->ID().value_or("");
  }
  // The third child gets its class name followed by ":2". Such a child loses its history when it
  // moves among its siblings, whereas a fence or beacon with an identifier keeps it. Fence and
  // beacon filters that hold no object also end up here.
  return std::string(filter.className()) + ":" + std::to_string(indexInParent);
}

// The pointer leads into `crossedFiltersSet_` and is good only until the next
// `saveCountableFilter` clears it. Null means that no saved array has the id.
const std::vector<QLCrossedFilter>* QLRuleEvaluator::crossedFiltersArrayForFitlerId(
    const std::string& id) const {
  for (const auto& array : crossedFiltersSet_) {
    if (!array.empty() && dateCrossedForFilterID(id, array)) return &array;
  }
  return nullptr;
}

std::optional<Date> QLRuleEvaluator::dateCrossedForFilterID(
    const std::string& id, const std::vector<QLCrossedFilter>& array) {
  for (const auto& crossed : array) {
    if (crossed.filterId == id) return crossed.dateCrossed;
  }
  return std::nullopt;
}

bool QLRuleEvaluator::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

// The early return keeps a repeated `true` from binding twice. Disabling stops observed changes
// only: a direct `evaluateRules` still works, and as `locationProvider_` is then null, it judges
// every rule it is given.
void QLRuleEvaluator::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) {
    bindRules();
  } else {
    unbindRules();
  }
}

// Expects `mutex_` to be held. `locationRules_`, `passingRules_` and `fenceFilters_` are keyed by
// raw addresses in the current set, so this must run before `ruleSet_` is replaced.
void QLRuleEvaluator::unbindRules() {
  locationProvider_.reset();
  // Forgetting the position makes the first fix after a new binding start from the bare margin
  // instead of a distance measured under the old one.
  lastJudgedCoordinate_.reset();
  locationRules_ = {};
  passingRules_.clear();
  criterionKeyObservationMap_.clear();
  criterionKeyRuleMappings_.clear();
  fenceFilters_.clear();
}

// Expects `mutex_` to be held and the previous binding to be cleared. Without a rule set or a
// provider it leaves everything unbound.
void QLRuleEvaluator::bindRules() {
  if (!ruleSet_ || !dependencyProvider_) return;
  locationProvider_ = dependencyProvider_->criterionProviderForCriterionKey(QLCriterionKeyLocation);
  locationValueKey_ = dependencyProvider_->valueKeyForCriterionKey(QLCriterionKeyLocation);
  for (const auto& rule : ruleSet_->rules()) {
    if (rule) assignDependenciesForRule(rule);
  }
  // Needs the finished key mappings, and comes before any observation starts, so a provider that
  // reports at once finds both the mappings and the location shortcut complete.
  mapLocationRules();
  for (const auto& [key, rules] : criterionKeyRuleMappings_) {
    const auto provider = dependencyProvider_->criterionProviderForCriterionKey(key);
    if (!provider) continue;
    // A copy, because a lambda that outlives the loop must not refer to the loop's binding.
    const QLCriterionKey bound = key;
    // One observation serves all rules of the key. Storing it keeps it alive; clearing the map in
    // `unbindRules` lets it go.
    criterionKeyObservationMap_[key] =
        provider->observeValue(dependencyProvider_->valueKeyForCriterionKey(key),
                               [this, bound] { criterionDidChange(bound); });
  }
}

void QLRuleEvaluator::assignDependenciesForRule(const std::shared_ptr<QLRule>& rule) {
  if (!rule->filter()) return;
  std::shared_ptr<QLObject> checkInOut;
  // Picks the first action with this class name; later ones in the same rule are not recorded for
  // its filters.
  for (const auto& action : rule->actions().items()) {
    if (action && action->className() == kZoneCheckInOutActionClassName) {
      checkInOut = action;
      break;
    }
  }
  rule->filter()->enumerateFiltersUsingBlock([&](const QLFilter& node, bool&) {
    auto* criteria = dynamic_cast<QLPCriteriaFilter*>(const_cast<QLFilter*>(&node));
    if (criteria != nullptr) {
      for (const QLCriterionKey key : criteria->requiredCriterionKeys()) {
        const auto provider = dependencyProvider_->criterionProviderForCriterionKey(key);
        if (!provider) continue;  // stays unbound
        criteria->setCriterionProvider(provider, key,
                                       dependencyProvider_->valueKeyForCriterionKey(key));
        auto& rules = criterionKeyRuleMappings_[key];
        // A rule with two location filters is entered once, so it is not judged twice for one
        // change. Observers are still told for each filter and key.
        if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
        notifyObservers([&](QLPRuleEvaluatorObserver& o) {
          o.ruleEvaluatorDidAssignCriterionProviderToRule(*this, provider, rule);
        });
      }
    }
    if (auto* scheduler = dynamic_cast<QLPScheduler*>(const_cast<QLFilter*>(&node))) {
      scheduler->setSchedule(dependencyProvider_->scheduleForScheduler(*scheduler));
    }
    const bool logsZone = dynamic_cast<const QLFenceFilter*>(&node) != nullptr ||
                          dynamic_cast<const QLBeaconFilter*>(&node) != nullptr;
    // Filters of rules without that action get no entry, so `actionForFilter` returns null for
    // them. If two rules share a node, the later rule's action replaces the earlier one.
    if (logsZone && checkInOut) fenceFilters_[&node] = checkInOut;
  });
}

// Expects `criterionKeyRuleMappings_` to be filled. Finding a shared tree leaves `usable` false,
// and location changes then go through the rules one by one.
void QLRuleEvaluator::mapLocationRules() {
  locationRules_ = {};
  passingRules_.clear();
  // Every root once, and in no other tree.
  std::unordered_set<const QLFilter*> roots;
  bool shared = false;
  for (const auto& rule : ruleSet_->rules()) {
    if (!rule || !rule->filter()) continue;
    const QLFilter* root = rule->filter().get();
    shared = shared || !roots.insert(root).second;
    // Filters keep their last verdict across a rebinding, so rules that already pass must be
    // entered now; otherwise the short path would miss the moment they stop passing.
    if (root->lastEvaluation()) passingRules_.insert(rule.get());
  }
  // A second pass, because a root can only be looked for inside other trees once all the roots are
  // known.
  for (const auto& rule : ruleSet_->rules()) {
    if (shared) break;
    if (!rule || !rule->filter()) continue;
    const QLFilter* root = rule->filter().get();
    rule->filter()->enumerateFiltersUsingBlock([&](const QLFilter& node, bool& stop) {
      if (&node != root && roots.contains(&node)) {
        shared = true;
        stop = true;
      }
    });
  }
  const auto it = criterionKeyRuleMappings_.find(QLCriterionKeyLocation);
  if (shared || it == criterionKeyRuleMappings_.end()) return;
  const auto index = ruleSet_->index();
  LocationRules& mapped = locationRules_;
  // For a mapping of A, B and C where only B is ungated, the positions are 0, 1 and 2 and
  // `ungated` is {1}. Filling it in ascending order matches the mapping's order.
  for (std::size_t i = 0; i < it->second.size(); ++i) {
    const auto& rule = it->second[i];
    mapped.positionOfRule.emplace(rule.get(), i);
    if (!index->isFenceGated(*rule)) mapped.ungated.push_back(i);
  }
  mapped.usable = true;
}

void QLRuleEvaluator::criterionDidChange(QLCriterionKey key) {
  std::lock_guard lock(mutex_);
  const auto it = criterionKeyRuleMappings_.find(key);
  // No entry means that no bound rule reads the key, as when a change arrives just after
  // unbinding.
  if (it == criterionKeyRuleMappings_.end()) return;
  // A fix reads only the rules it may change (evaluateRules asks shouldEvaluateRule of those).
  if (key == QLCriterionKeyLocation && locationRules_.usable) {
    // Hands over the whole mapping unfiltered, because the stored positions index into exactly
    // this list.
    evaluateRules(it->second, &locationRules_);
    return;
  }
  Rules selected;
  selected.reserve(it->second.size());
  for (const auto& rule : it->second) {
    if (shouldEvaluateRule(*rule)) selected.push_back(rule);
  }
  evaluateRules(selected);
}

bool QLRuleEvaluator::shouldEvaluateRule(const QLRule& rule) const {
  std::lock_guard lock(mutex_);
  // Suppression is checked first, so the delegate is never asked about a suppressed rule.
  if (state_ && state_->isRuleSuppressed(rule)) return false;
  if (delegate_.expired()) return true;  // asked of every rule at every fix: no lock when none
  const auto delegate = delegate_.lock();
  // The delegate may expire between the two checks; the rule is then evaluated as if there were
  // none.
  return !delegate || delegate->shouldEvaluateRule(rule);
}

namespace {
// How far from the device (beyond the way travelled since the last evaluation) a fence may lie
// and still be judged: room for whatever shape the device's position is judged by (its accuracy,
// the segment it travelled).
constexpr double kGateMargin = 100;  // metres
}  // namespace

void QLRuleEvaluator::setJudgesEveryRule(bool every) {
  std::lock_guard lock(mutex_);
  judgesEveryRule_ = every;
}

// Call this once for each pass: it may advance `lastJudgedCoordinate_`, so a second call would
// measure no travel and search only the margin. An empty list differs from nothing: it says that
// no gated rule can newly pass here.
std::optional<std::vector<const QLRule*>> QLRuleEvaluator::rulesThatMayPassHere() {
  if (judgesEveryRule_ || !ruleSet_ || !locationProvider_) return std::nullopt;
  const auto value = locationProvider_->valueForKey(locationValueKey_);
  const auto* location = std::get_if<QLCriterionLocation>(&value);
  if (location == nullptr) return std::nullopt;
  const auto index = ruleSet_->index();
  std::vector<const QLRule*> near;
  const auto addGatedBy = [&](std::size_t fence) {
    const auto gated = index->rulesGatedBy(fence);
    near.insert(near.end(), gated.begin(), gated.end());
  };
  // A list that is present but empty also counts as an answer: the tracker hit no fence, so no
  // gated rule is added.
  if (const auto& hits = location->hittingFenceIds) {
    // Fence filters pass by the tracker's hits at this fix: exactly the fences of those ids.
    for (const std::string& id : *hits) {
      for (const std::size_t fence : index->fencesWithId(id)) addGatedBy(fence);
    }
    // `judge` uses a binary search, so the order is required. A rule may appear twice when several
    // of its fences match, which the search tolerates.
    std::ranges::sort(near);
    return near;
  }
  if (!location->coordinate.isValid()) return std::nullopt;
  const QLPoint here(location->coordinate);
  double reach = kGateMargin;
  // After a move of 250 m the reach is 350 m; on the first fix after binding it is 100 m.
  if (lastJudgedCoordinate_) {
    reach += QLHaversineDistanceCoords(*lastJudgedCoordinate_, location->coordinate);
  }
  // Gives up before storing the coordinate, so the last usable position stays the reference for
  // the next distance.
  if (!std::isfinite(reach)) return std::nullopt;
  lastJudgedCoordinate_ = location->coordinate;
  for (const std::size_t fence : index->fencesNear(QLCircle(here, reach))) addGatedBy(fence);
  std::ranges::sort(near);
  return near;
}

QLRuleEvaluator::Rules QLRuleEvaluator::evaluateRules(const Rules& rules) {
  return evaluateRules(rules, nullptr);
}

bool QLRuleEvaluator::judge(const std::shared_ptr<QLRule>& rule,
                            const QLFilterEvaluationContext& context,
                            const std::vector<const QLRule*>* mayPass,
                            const QLRuleSetIndex* index) {
  if (!rule || !rule->filter()) return false;
  QLFilter& root = *rule->filter();
  const bool wasPassing = root.lastEvaluation();
  // Only a rule that is not passing may be skipped. A passing one must be evaluated even far from
  // its fence, or its verdict would stay true and its next entry would not count as a crossing.
  // `mayPass` is non-null whenever `index` is.
  if (!wasPassing && index && index->isFenceGated(*rule) &&
      !std::ranges::binary_search(*mayPass, rule.get())) {
    return false;
  }
  const bool passes = root.evaluate(context);
  if (passes) {
    passingRules_.insert(rule.get());
  } else if (wasPassing) {
    passingRules_.erase(rule.get());
  }
  // Only the change from failing to passing counts: verdicts of false, true, true, false, true
  // give two crossings.
  return passes && !wasPassing;
}

QLRuleEvaluator::Rules QLRuleEvaluator::evaluateRules(const Rules& rules,
                                                      const LocationRules* located) {
  std::lock_guard lock(mutex_);
  // One instant for the whole pass, so time-dependent filters of different rules cannot disagree
  // about the time.
  const QLFilterEvaluationContext context{clock_.now()};
  // A rule that a fence gates, that was not passing and whose fence lies away from the device
  // cannot pass now, and judging it would change nothing that is read later (only the root's
  // last verdict is; it has no countable filter): it is left out.
  const auto mayPass = rulesThatMayPassHere();
  const auto index = mayPass && ruleSet_ ? ruleSet_->index() : nullptr;
  Rules crossed;
  if (located != nullptr && index) {
    // Only those that may change, in the mapping's order: the ungated, the passing ones and those
    // whose fences are near.
    std::vector<std::size_t> at = located->ungated;
    const auto addPositionOf = [&](const QLRule* rule) {
      // `mayPass` covers the whole set, so it can name rules that are not bound to the location
      // key; they have no position and are ignored.
      if (const auto p = located->positionOfRule.find(rule); p != located->positionOfRule.end()) {
        at.push_back(p->second);
      }
    };
    // The positions are collected before judging starts, because `judge` inserts into and erases
    // from `passingRules_`.
    for (const QLRule* rule : passingRules_) addPositionOf(rule);
    for (const QLRule* rule : *mayPass) addPositionOf(rule);
    // With `ungated` {1, 4}, a passing rule at 4 and a near one at 2, the list {1, 4, 4, 2}
    // becomes {1, 2, 4}: mapping order, each rule judged once.
    std::ranges::sort(at);
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (const std::size_t i : at) {
      const auto& rule = rules[i];
      if (shouldEvaluateRule(*rule) && judge(rule, context, &*mayPass, index.get())) {
        crossed.push_back(rule);
      }
    }
  } else {
    for (const auto& rule : rules) {
      // Reached with `located` when the position is unknown or every rule is to be judged. Without
      // `located` the choice of rules is the caller's, and suppression is not checked here.
      if (located != nullptr && (!rule || !shouldEvaluateRule(*rule))) continue;
      if (judge(rule, context, mayPass ? &*mayPass : nullptr, index.get())) {
        crossed.push_back(rule);
      }
    }
  }
  // The rule handler is therefore never called with an empty list.
  if (crossed.empty()) return crossed;
  // Actions fire only after all rules have been judged, so what an action changes cannot alter
  // another rule's verdict in this pass.
  for (const auto& rule : crossed) fireActions(rule);
  if (ruleHandler_) ruleHandler_(crossed);
  // A countable filter that led to a crossing starts counting again, so its rule can cross anew;
  // the handler has read which children were crossed.
  for (const auto& rule : crossed) {
    rule->filter()->enumerateFiltersUsingBlock([](const QLFilter& node, bool&) {
      if (auto* countable = dynamic_cast<QLCountableFilter*>(const_cast<QLFilter*>(&node))) {
        countable->clearCrossed();
      }
    });
  }
  return crossed;
}

void QLRuleEvaluator::fireActions(const std::shared_ptr<QLRule>& rule) {
  // A copy: an action must not see the list change under it.
  const auto actions = rule->actions().items();
  // Each action receives only its own rule, not the full list of crossed rules that the handler
  // gets.
  const Rules fired{rule};
  for (const auto& item : actions) {
    // Null items and objects that are not a `QLAction` are passed over.
    if (auto* action = dynamic_cast<QLAction*>(item.get()))
      action->firedByRuleEvaluator(*this, fired);
  }
}

QLRuleEvaluator::Rules QLRuleEvaluator::rulesForCriterionKey(QLCriterionKey key) const {
  std::lock_guard lock(mutex_);
  const auto it = criterionKeyRuleMappings_.find(key);
  return it == criterionKeyRuleMappings_.end() ? Rules{} : it->second;
}

// Looks the filter up by address, so only nodes of the currently bound set can be found.
std::shared_ptr<QLObject> QLRuleEvaluator::actionForFilter(const QLFilter& filter) const {
  std::lock_guard lock(mutex_);
  const auto it = fenceFilters_.find(&filter);
  return it == fenceFilters_.end() ? nullptr : it->second;
}

void QLRuleEvaluator::modifySuppressionOfZone(const std::string& zoneId, bool suppress,
                                              QLSuppressionReason reason) {
  const auto rules = engine_.ruleSetForZone(zoneId);
  if (rules.empty()) return;
  // `ruleSetState` releases `mutex_` before the state is changed. Until a rule set has been given
  // the state is null and the request has no effect.
  if (const auto state = ruleSetState()) state->modifySuppressionOfRules(rules, suppress, reason);
}

// Only records the trigger; the suppression itself is up to the caller. A zone triggered twice has
// two records, and its further rules accumulate in one list.
void QLRuleEvaluator::addZoneJustTriggered(const std::string& zoneId, Date expiryDate,
                                           const Rules& alsoSuppressed) {
  {
    std::lock_guard lock(zonesMutex_);
    zonesJustTriggered_.push_back({zoneId, expiryDate});
    auto& extra = alsoSuppressedByZone_[zoneId];
    extra.insert(extra.end(), alsoSuppressed.begin(), alsoSuppressed.end());
  }
  // Outside the lock: `zonesMutex_` is not recursive, and store completions take it as well.
  store_.insertZoneJustTriggered({zoneId, expiryDate});
}

std::vector<QLZoneJustTriggered> QLRuleEvaluator::zonesJustTriggered() const {
  std::lock_guard lock(zonesMutex_);
  return zonesJustTriggered_;
}

void QLRuleEvaluator::locationDidChange() {
  std::vector<QLZoneJustTriggered> expired;
  {
    std::lock_guard lock(zonesMutex_);
    const Date now = clock_.now();
    // The first call always checks. After a check at 0 s, a call at 3.0 s is skipped and one at
    // 3.1 s runs.
    if (dateZoneJustTriggeredLastProcessed_ &&
        now.timeIntervalSince(*dateZoneJustTriggeredLastProcessed_) <= kZoneExpiryCheckInterval) {
      return;
    }
    dateZoneJustTriggeredLastProcessed_ = now;
    // A record leaves memory as it expires, whatever becomes of its store removal: otherwise a
    // zone whose removal never completes would have its suppression lifted at every check.
    std::erase_if(zonesJustTriggered_, [&](const QLZoneJustTriggered& z) {
      // A record that expires exactly now is kept until a later check.
      if (!(z.expiryDate.timeIntervalSince(now) < 0)) return false;
      expired.push_back(z);
      return true;
    });
  }
  // Called once the lock is released, because it takes `zonesMutex_` again for each zone.
  liftOrDropExpired(std::move(expired));
}

void QLRuleEvaluator::liftOrDropExpired(std::vector<QLZoneJustTriggered> expired) {
  for (const auto& zone : expired) {
    modifySuppressionOfZone(zone.zoneId, false, QLSuppressionReason::retrigger);
    Rules extra;
    {
      std::lock_guard lock(zonesMutex_);
      // The further rules are held until the zone has no record left in memory. If two of its
      // records expire in one batch, the first releases them and the second finds nothing to
      // release.
      const bool stillTriggered = std::ranges::any_of(
          zonesJustTriggered_,
          [&](const QLZoneJustTriggered& z) { return z.zoneId == zone.zoneId; });
      if (const auto it = alsoSuppressedByZone_.find(zone.zoneId);
          it != alsoSuppressedByZone_.end() && !stillTriggered) {
        extra = std::move(it->second);
        alsoSuppressedByZone_.erase(it);
      }
    }
    // Runs without `zonesMutex_`, because `ruleSetState` takes `mutex_`. Actions fire under
    // `mutex_` and may record a zone, so taking the two in the opposite order here could deadlock.
    if (const auto state = ruleSetState(); state && !extra.empty()) {
      state->modifySuppressionOfRules(extra, false, QLSuppressionReason::retrigger);
    }
    if (const auto uuid = Uuid::fromString(zone.zoneId)) {
      store_.removeZoneJustTriggeredById(*uuid, [] {});
    }
  }
}

// Call after `setRuleSet`, since suppressions are recorded in that set's state. Expiry is judged
// by the time of the call, not by when the store answers, and the evaluator must still exist at
// that point.
void QLRuleEvaluator::resuppressZonesInMRT() {
  const Date now = clock_.now();
  store_.getAllZonesJustTriggered(
      [this, now](std::vector<QLPZoneRecordStore::ZoneJustTriggeredRecord> records) {
        std::vector<QLZoneJustTriggered> expired;
        for (const auto& record : records) {
          // A zone without rules in the engine is passed over entirely; its stored record is
          // neither applied nor removed.
          if (engine_.ruleSetForZone(record.zoneId).empty()) continue;
          if (record.expiryDate.timeIntervalSince(now) > 0) {
            // Done before taking `zonesMutex_`, again so that `mutex_` is never taken inside it.
            modifySuppressionOfZone(record.zoneId, true, QLSuppressionReason::retrigger);
            std::lock_guard lock(zonesMutex_);
            zonesJustTriggered_.push_back({record.zoneId, record.expiryDate});
          } else {
            expired.push_back({record.zoneId, record.expiryDate});
          }
        }
        liftOrDropExpired(std::move(expired));
      });
}

// Needs the state of a rule set, like the method above. Because the reason is `host`, an expiring
// trigger, which lifts only `retrigger`, does not wake a disabled zone.
void QLRuleEvaluator::suppressDisabledZones() {
  for (const auto& zoneId : store_.getAllDisabledZones()) {
    modifySuppressionOfZone(zoneId, true, QLSuppressionReason::host);
  }
}

void QLRuleEvaluator::removeStalePersistenceDataAndPostOutstandingNotifications() {
  // Dispatching waits for the store's completion, so stale notifications are removed before the
  // outstanding ones are sent.
  store_.removeStaleNotifications([this] { dispatcher_.sendDispatchNotifications(); });
}

}  // namespace zanthe
