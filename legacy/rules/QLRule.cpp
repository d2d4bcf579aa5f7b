/*
 * Compares rules by content and copies them; equality accepts the same object at once and
 * otherwise falls to the deep comparison.
 */
#include "legacy/rules/QLRule.hpp"

#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

bool QLRule::isDeepEqual(const QLObject& other) const {
  const auto* rule = dynamic_cast<const QLRule*>(&other);
  // The two strings are compared first, so the filter trees and action lists are walked only when
  // they agree.
  return rule != nullptr && name_ == rule->name_ && description_ == rule->description_ &&
         QLDeepComparison(filter_.get(), rule->filter_.get()) &&
         QLArraysEqualObjects(actions_.get(), rule->actions_.get());
}

bool QLRule::isEqual(const QLObject& other) const {
  return this == &other || isDeepEqual(other);
}

std::shared_ptr<QLRule> QLRule::copy() const {
  auto rule = ruleWithFilter(filter_, actions_->items());
  rule->name_ = name_;
  rule->description_ = description_;
  return rule;
}

}  // namespace zanthe
