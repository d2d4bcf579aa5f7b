#include "legacy/rules/actions/QLMessageAction.hpp"

#include <fmt/format.h>

#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

std::string QLMessageAction::notificationBody() const {
  const char* separator = !title.empty() && !message.empty() ? " - " : "";
  return title + separator + message;
}

void QLMessageAction::fire(const QLActionServices& services) const {
  services.mainQueue->async([action = *this, services] {
    switch (services.notices->applicationState()) {
      case ApplicationState::active:
      case ApplicationState::inactive: {
        const AlertOutcome outcome = services.notices->presentAlert(action.title, action.message);
        if (outcome == AlertOutcome::shown) return;
        const char* warning =
            outcome == AlertOutcome::sceneManifest ? kSceneWarning : kNoWindowWarning;
        internal::QLRulesLogLine(1, "-[QLMessageAction firedByRuleEvaluator:fromRules:]", __LINE__,
                                 fmt::format("WARNING [QLZantheSDK] {}", warning));
        return;
      }
      case ApplicationState::background:
        QLPresentLocalNotification(services, {.body = action.notificationBody()});
        return;
    }
  });
}

}  // namespace zanthe
