// QLPRuleSetProvider: what the rest of the system sees of the older rule-set provider, which
// downloads the rule set and keeps the latest one. Its `ruleSet` is observable; the provider
// assigns it on its own queue and observers' handlers run there.
//
//   auto token = provider->ruleSet().addObserver(false, [](const auto&, const auto& set) { ... });
//   provider->refreshRuleSet();
#pragma once

#include <memory>
#include <optional>

#include "interfaces/QLObservableProperty.hpp"
#include "interfaces/QLPRuleSet.hpp"
#include "platform/Date.hpp"

namespace zanthe {

// The last rules update date that an application state snapshot records while no rule set has
// been downloaded yet: the Unix epoch, written "1970-01-01T00:00:00.000Z". A snapshot always
// carries a date, and no real download can have happened then.
inline constexpr Date kRulesNeverUpdatedDate = Date::fromUnixTime(0);

class QLPRuleSetProvider {
 public:
  static constexpr const char* kRuleSetKeyPath = "ruleSet";

  virtual ~QLPRuleSetProvider() = default;

  // The current rule set; null until one has been downloaded or after authentication is lost.
  virtual QLObservableProperty<std::shared_ptr<const QLPRuleSet>>& ruleSet() = 0;
  virtual std::optional<Date> lastRulesUpdateDate() const = 0;
  // The date a snapshot records: the last update, or kRulesNeverUpdatedDate before the first.
  Date lastRuleDownloadOrNever() const {
    return lastRulesUpdateDate().value_or(kRulesNeverUpdatedDate);
  }
  // Starts a download now; reports nothing.
  virtual void refreshRuleSet() = 0;
};

}  // namespace zanthe
