// QLMessageAction: shows a title and a message: an alert while the application is on screen
// (active or inactive), a local notification while it is in the background.
//
//   QLMessageAction action{.title = "Welcome", .message = "Doors open at nine"};
//   action.fire(services);  // the notice is made on the main queue
//
// The local notification's body is title, " - " and message, the separator only when both are
// non-empty. Immutable once made; fire from any thread.
#pragma once

#include <string>

#include "legacy/rules/actions/QLActionServices.hpp"

namespace zanthe {

struct QLMessageAction {
  static constexpr const char* kNoWindowWarning =
      "Message Action cannot be displayed as the UIApplication.sharedApplication.delegate.window "
      "has not been initialised.";
  static constexpr const char* kSceneWarning =
      "ZantheSDK currently does not support UISceneDelegate. To mitigate this limitation, please "
      "either use Custom Action instead of Message Action, or remove UIApplicationSceneManifestn "
      "section from the Info.plist, UISceneSession Lifecycle section from the AppDelegate and make "
      "sure that window property is intialised after AppDelegate didFinishLaunchingWithOptions.";

  std::string title;
  std::string message;
  std::string iconURL;  // takes no part in firing

  void fire(const QLActionServices& services) const;
  std::string notificationBody() const;
};

}  // namespace zanthe
