// QLRequisitionController: keeps the sensors behind the rules' criteria running exactly while an
// enabled rule needs them. For each criterion key it is given a sensor's requirement (the heading
// sensor for "heading", the battery sensor for "batteryLevel"); it holds one token on that sensor
// while it is enabled and some rule of its rule set that is not suppressed has a filter requiring
// the key, and gives the token back as soon as none has.
//
//   QLRequisitionController controller({{QLCriterionKeyHeading, headingSensor}});
//   controller.setRuleSet(ruleSet);
//   controller.setEnabled(true);                    // heading rules now hold the heading sensor
//   controller.enablementOfRules(rules, false);     // after a suppression changed
//   controller.setEnabled(false);                   // every token is given back
//
// A key without a requirement is never held (the location sensor, for one, is kept running by the
// signal graph). Suppression is read from the rule set's QLRuleSetState at each refresh, so a
// caller reports a change of it with `enablementOfRules` or `refreshRequirements`.
// Thread-safe: `mutex_` guards the rule set, the switch and the tokens, and is held while tokens
// are taken and given back, so the sensors are switched in the order of the calls; a sensor must
// not call back into the controller while it is switched. Destroying the controller gives its
// tokens back.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/QLPEnableable.hpp"
#include "interfaces/QLPRequisitionable.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/filters/QLCriteria.hpp"
#include "legacy/rules/state/QLRuleSetState.hpp"

namespace zanthe {

class QLRequisitionController final : public QLPEnableable {
 public:
  using Rules = QLRuleSet::Rules;
  // Criterion key to the requirement of the sensor whose values feed it; null entries are skipped.
  using Requisitionables =
      std::vector<std::pair<QLCriterionKey, std::shared_ptr<QLPRequisitionable>>>;

  explicit QLRequisitionController(Requisitionables requisitionables);
  ~QLRequisitionController() override;
  QLRequisitionController(const QLRequisitionController&) = delete;
  QLRequisitionController& operator=(const QLRequisitionController&) = delete;

  // The criterion keys the filters of `rule` require, each once.
  static std::set<std::string> criterionKeysOfRule(const QLRule& rule);

  std::shared_ptr<const QLRuleSet> ruleSet() const;
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet);
  bool enabled() const override;
  void setEnabled(bool enabled) override;

  // Rules whose suppression changed (`enabled` false: now suppressed); the tokens follow.
  void enablementOfRules(const Rules& rules, bool enabled);
  // Takes and gives back tokens as the enabled rules need them now.
  void refreshRequirements();

  // The keys that some enabled rule requires now (also those without a requirement); empty while
  // the controller is disabled.
  std::set<std::string> requiredCriterionKeys() const;
  // Whether a token is held on the requirement of `key`.
  bool holdsRequirement(QLCriterionKey key) const;

 private:
  std::set<std::string> requiredCriterionKeysLocked() const;
  void refreshLocked();

  const std::vector<std::pair<std::string, std::shared_ptr<QLPRequisitionable>>> requisitionables_;

  mutable std::mutex mutex_;  // guards everything below
  bool enabled_ = false;
  std::shared_ptr<const QLRuleSet> ruleSet_;
  std::shared_ptr<QLRuleSetState> ruleSetState_;
  // Each rule of the set with the keys its filters require, worked out once per rule set.
  std::vector<std::pair<std::shared_ptr<QLRule>, std::set<std::string>>> ruleKeys_;
  // The token held on each requirement, in the order of `requisitionables_`; null: none held.
  std::vector<std::shared_ptr<QLRequirementToken>> tokens_;
};

}  // namespace zanthe
