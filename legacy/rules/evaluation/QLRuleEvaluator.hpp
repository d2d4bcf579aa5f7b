// QLRuleEvaluator: binds the rules of the current rule set to the criterion providers that feed
// them, re-evaluates the rules of a key whenever its provider's value changes, and keeps zones
// quiet while they must not fire: zones just triggered (until their expiry date), zones the host
// disabled, rules outside their temporal ranges (each a separate reason in the rule set's state).
//
//   QLRuleEvaluator evaluator(engine, store, dispatcher, clock);
//   evaluator.setDependencyProvider(deps);
//   evaluator.setRuleSet(ruleSet);
//   evaluator.setEnabled(true);
//   evaluator.locationDidChange();  // from the location sensor's observation
//
// Evaluating a rule evaluates its filter tree at the clock's instant; a rule crosses when its tree
// passes after not passing. Each crossed rule's actions are fired in order
// (`QLAction::firedByRuleEvaluator` with the evaluator and that rule), then the crossed rules of
// the pass go to the caller's `RuleHandler`, if any; afterwards their countable filters count
// afresh. The actions reach the engine through the environment given to `setActionEnvironment`.
// Threads: one recursive mutex guards the rule set, the mappings and evaluation (handlers may
// re-enter); the records of zones just triggered have their own mutex, also taken by store
// completions on the store's queue. Destroy the evaluator only after its providers have stopped
// reporting changes (dropping the observations ends them).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interfaces/QLPEnableable.hpp"
#include "interfaces/QLPRuleSetConsumer.hpp"
#include "interfaces/QLZoneJustTriggered.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluatorServices.hpp"
#include "legacy/rules/state/QLRuleSetState.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

struct QLCrossedFilter {
  std::string filterId;
  Date dateCrossed;
};

struct QLActionEnvironment;
struct QLFilterEvaluationContext;
class QLRuleSetIndex;

class QLRuleEvaluator : public QLPRuleSetConsumer, public QLPEnableable {
 public:
  static constexpr double kZoneExpiryCheckInterval = 3.0;
  static constexpr std::string_view kZoneCheckInOutActionClassName = "QLZoneCheckInOutAction";

  using Rules = QLRuleSet::Rules;
  // Called with the rules that crossed in one evaluation, under the evaluator's mutex.
  using RuleHandler = std::function<void(const Rules& crossedRules)>;

  // The collaborators must outlive the evaluator; `engine` and `store` may be shared with others.
  QLRuleEvaluator(const QLPRuleEvaluatorEngine& engine, QLPZoneRecordStore& store,
                  QLPStoredNotificationDispatcher& dispatcher, const Clock& clock);
  ~QLRuleEvaluator();

  void setDelegate(std::weak_ptr<QLPRuleEvaluationDelegate> delegate);
  void setDependencyProvider(std::shared_ptr<QLPRuleDependencyProvider> provider);
  void setRuleHandler(RuleHandler handler);
  // What the fired actions use of the engine; null (the default) leaves firing to do nothing that
  // needs it.
  void setActionEnvironment(std::shared_ptr<const QLActionEnvironment> environment);
  std::shared_ptr<const QLActionEnvironment> actionEnvironment() const;
  // Observers are held weakly and told of bindings and dependency-provider changes.
  void addObserver(std::weak_ptr<QLPRuleEvaluatorObserver> observer);

  std::shared_ptr<const QLRuleSet> ruleSet() const override;
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet) override;
  bool enabled() const override;
  void setEnabled(bool enabled) override;

  // True unless the delegate says no, or the rule is suppressed for any reason.
  bool shouldEvaluateRule(const QLRule& rule) const;
  // Evaluates each rule's filter tree and hands the crossed ones to the rule handler; returns
  // them. Rules whose result cannot change at the device's position are left out (a rule gated by
  // a fence away from it, QLRuleSetIndex.hpp), unless every rule is to be judged.
  Rules evaluateRules(const Rules& rules);
  // Judge every rule given to evaluateRules (for comparisons; off by default).
  void setJudgesEveryRule(bool every);

  // The rule set's state, where every suppression is recorded.
  std::shared_ptr<QLRuleSetState> ruleSetState() const;
  // Suppresses or releases the rules of the zones for one reason; "host" for the public manager.
  void modifySuppressionOfZone(const std::string& zoneId, bool suppress,
                               QLSuppressionReason reason);

  // Records the zone as just triggered until `expiryDate`, in memory and in the store;
  // `alsoSuppressed` are further rules the caller suppressed for the same reason, released with
  // the zone's own when the record expires (after a restart only the zone's own come back).
  void addZoneJustTriggered(const std::string& zoneId, Date expiryDate,
                            const Rules& alsoSuppressed = {});
  std::vector<QLZoneJustTriggered> zonesJustTriggered() const;
  // Lifts the retrigger suppression of zones whose expiry has passed; at most once per 3 s.
  void locationDidChange();
  void resuppressZonesInMRT();
  void suppressDisabledZones();
  void removeStalePersistenceDataAndPostOutstandingNotifications();

  // The crossing history of countable filters, kept across rule-set changes: saved from the
  // current set, written back into the matching children of the new one.
  void saveCountableFilter();
  void recontructCountableFilter();
  // A child's identity across rule sets: its fence's or beacon's identifier, else its class and
  // place among its siblings.
  static std::string filterIdForFilter(const QLFilter& filter, std::size_t indexInParent);
  const std::vector<QLCrossedFilter>* crossedFiltersArrayForFitlerId(const std::string& id) const;
  static std::optional<Date> dateCrossedForFilterID(const std::string& id,
                                                    const std::vector<QLCrossedFilter>& array);

  // Rules bound to the key, and the action recorded for a fence or beacon filter.
  Rules rulesForCriterionKey(QLCriterionKey key) const;
  std::shared_ptr<QLObject> actionForFilter(const QLFilter& filter) const;

 private:
  void bindRules();
  void unbindRules();
  void assignDependenciesForRule(const std::shared_ptr<QLRule>& rule);
  void criterionDidChange(QLCriterionKey key);
  void liftOrDropExpired(std::vector<QLZoneJustTriggered> expired);
  void notifyObservers(const std::function<void(QLPRuleEvaluatorObserver&)>& notify);
  void fireActions(const std::shared_ptr<QLRule>& rule);
  // The rules of the set that a fence gates and whose fence may pass at the current location
  // (sorted), or nothing when the location is not known and every rule must be judged.
  std::optional<std::vector<const QLRule*>> rulesThatMayPassHere();

  // Where each rule bound to the location key lies in its mapping, made at binding, so that a fix
  // finds the rules it may change without reading all of them. Usable only when no filter tree is
  // shared between rules (no root is another rule's root or node): then a root's last verdict
  // changes only when its own rule is judged, and `passingRules_` knows every passing one.
  struct LocationRules {
    bool usable = false;
    std::unordered_map<const QLRule*, std::size_t> positionOfRule;
    // Of rules no fence gates: judged at every fix.
    std::vector<std::size_t> ungated;
  };
  void mapLocationRules();
  // With `located`, `rules` is the location key's whole mapping and the rules the evaluator should
  // not evaluate (shouldEvaluateRule) are left out here; only those that may change are read.
  Rules evaluateRules(const Rules& rules, const LocationRules* located);
  // Judges one rule as evaluateRules does; true when it crossed.
  bool judge(const std::shared_ptr<QLRule>& rule, const QLFilterEvaluationContext& context,
             const std::vector<const QLRule*>* mayPass, const QLRuleSetIndex* index);

  const QLPRuleEvaluatorEngine& engine_;
  QLPZoneRecordStore& store_;
  QLPStoredNotificationDispatcher& dispatcher_;
  const Clock& clock_;

  mutable std::recursive_mutex mutex_;  // guards everything below up to zonesMutex_
  std::shared_ptr<const QLRuleSet> ruleSet_;
  std::shared_ptr<QLRuleSetState> state_;
  bool enabled_ = false;
  std::weak_ptr<QLPRuleEvaluationDelegate> delegate_;
  std::shared_ptr<QLPRuleDependencyProvider> dependencyProvider_;
  RuleHandler ruleHandler_;
  std::shared_ptr<const QLActionEnvironment> actionEnvironment_;
  std::vector<std::weak_ptr<QLPRuleEvaluatorObserver>> observers_;
  std::map<const QLFilter*, std::shared_ptr<QLObject>> fenceFilters_;
  std::map<QLCriterionKey, Rules> criterionKeyRuleMappings_;
  std::map<QLCriterionKey, std::shared_ptr<QLKVObservation>> criterionKeyObservationMap_;
  std::vector<std::vector<QLCrossedFilter>> crossedFiltersSet_;
  // Where the fence filters read the device's position, and where it was at the last evaluation.
  std::shared_ptr<QLPCriterionProvider> locationProvider_;
  std::string locationValueKey_;
  std::optional<LocationCoordinate2D> lastJudgedCoordinate_;
  bool judgesEveryRule_ = false;
  LocationRules locationRules_;
  // The bound rules whose root's last verdict was passing.
  std::unordered_set<const QLRule*> passingRules_;

  mutable std::mutex zonesMutex_;  // guards the three below
  std::vector<QLZoneJustTriggered> zonesJustTriggered_;
  std::map<std::string, Rules> alsoSuppressedByZone_;
  std::optional<Date> dateZoneJustTriggeredLastProcessed_;
};

}  // namespace zanthe
