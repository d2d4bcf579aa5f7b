#include "legacy/rules/actions/QLMessageAction.hpp"

#include <fmt/format.h>

#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {
constexpr const char* kFireFunction = "-[QLMessageAction firedByRuleEvaluator:fromRules:]";
}  // namespace

std::string QLMessageAction::notificationBody() const {
  const char* separator = !title_.empty() && !message_.empty() ? " - " : "";
  return title_ + separator + message_;
}

bool QLMessageAction::isDeepEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLMessageAction*>(&other);
  return o != nullptr && ID() == o->ID() && title_ == o->title_ && message_ == o->message_ &&
         iconURL_ == o->iconURL_;
}

bool QLMessageAction::isEqual(const QLObject& other) const {
  const auto* o = dynamic_cast<const QLMessageAction*>(&other);
  return o != nullptr && (o == this || (ID() && ID() == o->ID()));
}

void QLMessageAction::firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) {
  (void)rules;
  if (const auto environment = evaluator.actionEnvironment()) fire(environment->actionServices());
}

void QLMessageAction::fire(const QLActionServices& services) const {
  if (!services.mainQueue || !services.notices) return;
  services.mainQueue->async(
      [title = title_, message = message_, body = notificationBody(), services] {
        switch (services.notices->applicationState()) {
          case ApplicationState::active:
          case ApplicationState::inactive: {
            const AlertOutcome outcome = services.notices->presentAlert(title, message);
            if (outcome == AlertOutcome::shown) return;
            const char* warning =
                outcome == AlertOutcome::sceneManifest ? kSceneWarning : kNoWindowWarning;
            internal::QLRulesLogLine(1, kFireFunction, __LINE__,
                                     fmt::format("WARNING [QLZantheSDK] {}", warning));
            return;
          }
          case ApplicationState::background:
            QLPresentLocalNotification(services, {.body = body});
            return;
        }
      });
}

}  // namespace zanthe
