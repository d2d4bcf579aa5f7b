// QLRule: a condition (a filter tree) and the actions fired when it holds.
//
//   auto rule = QLRule::ruleWithFilter(fenceFilter, checkInAction);
//   rule->valid();
//
// `actions` may hold values that are not actions when read from outside; the rule set's cleaning
// removes them. Changed only before its rule set is shared.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/filters/QLFilter.hpp"
#include "legacy/rules/objects/QLValues.hpp"

namespace zanthe {

class QLRule final : public QLClass<QLRule>, public QLPValidatable, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLRule";
  static constexpr std::array<std::string_view, 4> kProperties{"filter", "actions", "name",
                                                               "description"};

  QLRule(QLFilterPtr filter, QLArray::Items actions)
      : filter_(std::move(filter)), actions_(std::make_shared<QLArray>(std::move(actions))) {}
  static std::shared_ptr<QLRule> ruleWithFilter(QLFilterPtr filter, QLArray::Items actions) {
    return std::make_shared<QLRule>(std::move(filter), std::move(actions));
  }
  static std::shared_ptr<QLRule> ruleWithFilter(QLFilterPtr filter, QLObjectPtr action) {
    return ruleWithFilter(std::move(filter), QLArray::Items{std::move(action)});
  }

  const QLFilterPtr& filter() const { return filter_; }
  QLArray& actions() { return *actions_; }
  const QLArray& actions() const { return *actions_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& description() const { return description_; }
  void setDescription(std::string description) { description_ = std::move(description); }

  // A filter that is valid itself.
  bool valid() const override { return filter_ != nullptr && filter_->valid(); }
  // Same name and description, deep-equal filters and actions in order.
  bool isDeepEqual(const QLObject& other) const override;
  bool isEqual(const QLObject& other) const override;
  // A copy with its own action list; filter and actions are shared.
  std::shared_ptr<QLRule> copy() const;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  QLFilterPtr filter_;
  std::shared_ptr<QLArray> actions_;
  std::string name_;
  std::string description_;
};

}  // namespace zanthe
