// QLMessageAction: shows a title and a message: an alert while the application is on screen
// (active or inactive), a local notification while it is in the background.
//
//   auto welcome = std::make_shared<QLMessageAction>("a-3");
//   welcome->setTitle("Welcome");  welcome->setMessage("Doors open at nine");
//   auto rule = QLRule::ruleWithFilter(fenceFilter, QLArray::Items{checkIn, welcome});
//
// The evaluator fires it on a crossing of its rule; the notice is made on the main queue of the
// evaluator's action environment, through the environment's notices (none: nothing is shown).
// `fire` does the same with services given directly. The local notification's body is title,
// " - " and message, the separator only when both are non-empty; while the host has local
// notifications off, the body is logged instead. `iconURL` takes no part in firing.
//
// Part of a rule set: changed only before the set is shared, then read-only on any thread.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/actions/QLActionServices.hpp"

namespace zanthe {

class QLMessageAction final : public QLClass<QLMessageAction, QLAction>, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLMessageAction";
  static constexpr std::array<std::string_view, 3> kProperties{"title", "message", "iconURL"};
  static constexpr const char* kNoWindowWarning =
      "Message Action cannot be displayed as the UIApplication.sharedApplication.delegate.window "
      "has not been initialised.";
  static constexpr const char* kSceneWarning =
      "ZantheSDK currently does not support UISceneDelegate. To mitigate this limitation, please "
      "either use Custom Action instead of Message Action, or remove UIApplicationSceneManifestn "
      "section from the Info.plist, UISceneSession Lifecycle section from the AppDelegate and make "
      "sure that window property is intialised after AppDelegate didFinishLaunchingWithOptions.";
  using Rules = std::vector<std::shared_ptr<QLRule>>;

  QLMessageAction() = default;
  explicit QLMessageAction(std::optional<std::string> id) : QLClass(std::move(id)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  const std::string& iconURL() const { return iconURL_; }
  void setIconURL(std::string iconURL) { iconURL_ = std::move(iconURL); }

  void firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) override;
  // Shows the notice through `services`, later, on their main queue.
  void fire(const QLActionServices& services) const;
  std::string notificationBody() const;

  // The same identifier, title, message and icon URL.
  bool isDeepEqual(const QLObject& other) const override;
  // The same class and identifier.
  bool isEqual(const QLObject& other) const override;

 private:
  std::string title_;
  std::string message_;
  std::string iconURL_;
};

}  // namespace zanthe
