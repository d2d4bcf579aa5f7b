// ForwardingApplicationDelegate: an ApplicationDelegate that passes every call on to the delegate
// it wraps, answers included. A decorator derives from it and overrides only the calls it has a
// part in, calling the base to pass them on; every other call reaches the wrapped delegate
// unchanged.
//
//   class Auditing : public ForwardingApplicationDelegate {
//     using ForwardingApplicationDelegate::ForwardingApplicationDelegate;
//     void didEnterBackground() override { audit();
//     ForwardingApplicationDelegate::didEnterBackground(); }
//   };
//
// Without a wrapped delegate each call gives the ApplicationDelegate default. Called on the main
// thread, like the delegate it wraps.
#pragma once

#include <memory>
#include <utility>

#include "platform/ApplicationDelegate.hpp"

namespace zanthe {

class ForwardingApplicationDelegate : public ApplicationDelegate {
 public:
  explicit ForwardingApplicationDelegate(std::shared_ptr<ApplicationDelegate> target)
      : target_(target ? std::move(target) : std::make_shared<ApplicationDelegate>()) {}

  // The wrapped delegate (a default one when none was given); never null.
  const std::shared_ptr<ApplicationDelegate>& target() const { return target_; }

  bool didFinishLaunchingWithOptions(const ApplicationLaunchOptions& options) override {
    return target_->didFinishLaunchingWithOptions(options);
  }
  void didEnterBackground() override { target_->didEnterBackground(); }
  void willEnterForeground() override { target_->willEnterForeground(); }
  void didBecomeActive() override { target_->didBecomeActive(); }
  void willResignActive() override { target_->willResignActive(); }
  void willTerminate() override { target_->willTerminate(); }
  void didReceiveMemoryWarning() override { target_->didReceiveMemoryWarning(); }
  void didReceiveLocalNotification(const LocalNotification& notification) override {
    target_->didReceiveLocalNotification(notification);
  }
  void handleActionWithIdentifier(const std::string& identifier,
                                  const LocalNotification& notification,
                                  std::function<void()> completionHandler) override {
    target_->handleActionWithIdentifier(identifier, notification, std::move(completionHandler));
  }
  bool openUrl(const std::string& url) override { return target_->openUrl(url); }

 private:
  const std::shared_ptr<ApplicationDelegate> target_;
};

}  // namespace zanthe
