// QLPRuleSetProvider: what the rest of the system sees of the older rule-set provider, which
// downloads the rule set and keeps the latest one. Its `ruleSet` is observable; the provider
// assigns it on its own queue and observers' handlers run there.
//
//   auto token = provider->ruleSet().addObserver(false, [](const auto&, const auto& set) { ... });
//   provider->refreshRuleSet();
#pragma once

#include <memory>
#include <optional>

#include "legacy/interfaces/QLObservableProperty.hpp"
#include "legacy/interfaces/QLPRuleSet.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLPRuleSetProvider {
 public:
  static constexpr const char* kRuleSetKeyPath = "ruleSet";

  virtual ~QLPRuleSetProvider() = default;

  // The current rule set; null until one has been downloaded or after authentication is lost.
  virtual QLObservableProperty<std::shared_ptr<const QLPRuleSet>>& ruleSet() = 0;
  virtual std::optional<Date> lastRulesUpdateDate() const = 0;
  // Starts a download now; reports nothing.
  virtual void refreshRuleSet() = 0;
};

}  // namespace zanthe
