#include "legacy/rules/actions/QLURLAction.hpp"

#include <fmt/format.h>

namespace zanthe {

void QLURLAction::fire(const QLActionServices& services) const {
  if (QLApplicationIsInForeground(services)) {
    QLOpenURL(services, url);
    return;
  }
  services.mainQueue->async([url = url, services] {
    QLPresentLocalNotification(
        services,
        {.body = fmt::format("{} has opened a webpage", services.displayName), .url = url});
  });
}

}  // namespace zanthe
