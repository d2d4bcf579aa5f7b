// QLRuleSet: the older layer's rule set, the zones it triggers on as rules, with the actions run
// when it starts and ends, the dates it is valid and the area it covers.
//
//   auto set = QLRuleSet::ruleSetWithRules({rule1, rule2});
//   set->removeInvalidRuleActions();   // cleaning, before the set is shared
//   set->fences();                     // every fence its rules hold
//
// Read from the backend or from storage, a rule set is cleaned once (the three remove...
// operations) and then shared read-only (`std::shared_ptr<const QLRuleSet>`); nothing changes it
// afterwards, so it may be read from any thread.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "interfaces/QLPRuleSet.hpp"
#include "legacy/rules/QLRule.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "legacy/rules/geometry/QLGeometry.hpp"
#include "legacy/rules/objects/QLManagedObject.hpp"
#include "legacy/rules/ranges/QLTemporalRanges.hpp"

namespace zanthe {

class QLRuleSetIndex;

class QLRuleSet : public QLClass<QLRuleSet, QLManagedObject>,
                  public QLPValidatable,
                  public QLPRuleSet {
 public:
  static constexpr std::string_view kClassName = "QLRuleSet";
  static constexpr std::array<std::string_view, 5> kProperties{
      "rules", "setupActions", "teardownActions", "validDateRange", "validArea"};

  // Entries may be null in sets made for tests; every query skips them.
  using Rules = std::vector<std::shared_ptr<QLRule>>;

  static std::shared_ptr<QLRuleSet> ruleSetWithRules(Rules rules) {
    return std::make_shared<QLRuleSet>(std::move(rules));
  }
  static std::shared_ptr<QLRuleSet> ruleSetWithRules(Rules rules,
                                                     std::shared_ptr<QLDateRange> validDateRange) {
    auto set = ruleSetWithRules(std::move(rules));
    set->validDateRange_ = std::move(validDateRange);
    return set;
  }

  explicit QLRuleSet(Rules rules) : rules_(std::move(rules)) {}

  const Rules& rules() const { return rules_; }
  std::size_t ruleCount() const override { return rules_.size(); }
  auto begin() const { return rules_.begin(); }
  auto end() const { return rules_.end(); }
  QLArray& setupActions() { return *setupActions_; }
  const QLArray& setupActions() const { return *setupActions_; }
  QLArray& teardownActions() { return *teardownActions_; }
  const QLArray& teardownActions() const { return *teardownActions_; }
  const std::shared_ptr<QLDateRange>& validDateRange() const { return validDateRange_; }
  void setValidDateRange(std::shared_ptr<QLDateRange> range) { validDateRange_ = std::move(range); }
  const std::shared_ptr<const QLGeometry>& validArea() const { return validArea_; }
  void setValidArea(std::shared_ptr<const QLGeometry> area) { validArea_ = std::move(area); }

  // A rule deep-equal to `rule`.
  bool containsRule(const QLRule& rule) const;
  // The unions over the rules' filters, each object once, in rule order.
  std::vector<std::shared_ptr<QLRuleFence>> fences() const;
  std::vector<std::shared_ptr<QLBeacon>> beacons() const;
  std::vector<const QLBeaconFilter*> beaconFilters() const;
  std::vector<QLSpatialObjectPtr> spatialObjects() const;
  std::vector<std::pair<QLSpatialObjectPtr, std::size_t>> countedSpatialObjects() const;
  // The zones of the set as the host sees them: one per zone identifier of the rules' zone
  // check-in/out actions (identifier, name and description from the first such action), with the
  // fences and beacons of every rule of that zone (each once, in rule order) and the custom data
  // of the first application-notification action among those rules.
  std::set<QLZoneInfo> createZoneInfos() const;
  // What the holders of the set look up at every fix and check-in (QLRuleSetIndex.hpp), made at
  // the first call after the last change and shared from then on; safe on any thread once the set
  // is shared.
  std::shared_ptr<const QLRuleSetIndex> index() const;
  // Every rule valid, and the valid dates (when given) not empty.
  bool valid() const override;

  // Each returns whether it removed anything (in this call).
  // Removes, from every rule's actions, values that are not actions and actions that are not valid.
  bool removeInvalidRuleActions();
  // Removes, from the setup and teardown lists, entries that declare validity and are not valid;
  // other entries (plain values included) stay.
  bool removeInvalidSetupTeardownActions();
  // Removes rules that are null or whose filter is missing or not valid.
  bool removeRulesWithInvalidFilters();

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  Rules rules_;
  std::shared_ptr<QLArray> setupActions_ = std::make_shared<QLArray>();
  std::shared_ptr<QLArray> teardownActions_ = std::make_shared<QLArray>();
  std::shared_ptr<QLDateRange> validDateRange_;
  std::shared_ptr<const QLGeometry> validArea_;
  // Made again after a change of the rules; a copy of the set makes its own.
  struct IndexCache {
    IndexCache() = default;
    IndexCache(const IndexCache&) {}
    IndexCache& operator=(const IndexCache&) {
      reset();
      return *this;
    }
    void reset() {
      std::lock_guard lock(mutex);
      index.reset();
    }
    std::mutex mutex;
    std::shared_ptr<const QLRuleSetIndex> index;
  };
  mutable IndexCache indexCache_;
};

}  // namespace zanthe
