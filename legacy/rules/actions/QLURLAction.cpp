#include "legacy/rules/actions/QLURLAction.hpp"

#include <fmt/format.h>

#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {
constexpr const char* kFireFunction = "-[QLURLAction firedByRuleEvaluator:fromRules:]";
}  // namespace

std::optional<Url> QLURLAction::url() const {
  return urlText_ ? Url::parse(*urlText_) : std::nullopt;
}

bool QLURLAction::isDeepEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLURLAction*>(&other);
  return o != nullptr && ID() == o->ID() && urlText_ == o->urlText_;
}

bool QLURLAction::isEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLURLAction*>(&other);
  return o != nullptr && (o == this || (ID() && ID() == o->ID()));
}

void QLURLAction::firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) {
  (void)rules;
  if (const auto environment = evaluator.actionEnvironment()) fire(environment->actionServices());
}

void QLURLAction::fire(const QLActionServices& services) const {
  const auto target = url();
  if (!target) {
    internal::QLRulesLogLine(
        2, kFireFunction, __LINE__,
        fmt::format("URL action {} has no URL that reads; nothing is opened.", ID().value_or("")));
    return;
  }
  if (QLApplicationIsInForeground(services)) {
    QLOpenURL(services, *target);
    return;
  }
  if (!services.mainQueue) return;
  services.mainQueue->async([url = *target, services] {
    QLPresentLocalNotification(
        services,
        {.body = fmt::format("{} has opened a webpage", services.displayName), .url = url});
  });
}

}  // namespace zanthe
