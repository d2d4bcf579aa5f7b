// QLURLAction: opens a URL: at once while the application is active or inactive, else through a
// local notification ("<display name> has opened a webpage") that keeps the URL for later.
//
//   QLURLAction{.url = *Url::parse("https://example.org/offers")}.fire(services);
//
// Immutable once made; fire from any thread (the open and the notice happen on the main queue).
#pragma once

#include "legacy/rules/actions/QLActionServices.hpp"

namespace zanthe {

struct QLURLAction {
  Url url;

  void fire(const QLActionServices& services) const;
};

}  // namespace zanthe
