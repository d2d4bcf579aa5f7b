// ApplicationDelegate: the application lifecycle as the host application receives it: launch,
// entering the background and the foreground, becoming active, resigning, termination, memory
// warnings and local notifications. Every method has a default that does nothing, so a host
// implements only what it needs.
//
//   class HostDelegate : public ApplicationDelegate {
//     void didEnterBackground() override { saveDrafts(); }
//   };
//
// The host's run loop (or whatever stands for the platform's application object) calls these on
// the main thread. A framework that must see the lifecycle wraps the host's delegate in a
// ForwardingApplicationDelegate of its own (platform/ForwardingApplicationDelegate.hpp).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/UserNotices.hpp"

namespace zanthe {

// Why the application was started, as the platform tells it.
struct ApplicationLaunchOptions {
  // Started by the platform to deliver a location event (the application was not running).
  bool dueToLocation = false;
  // Further launch facts, by name, handed on to the host as they came.
  std::map<std::string, std::string> values;
};

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  // False tells the platform the launch cannot go on.
  virtual bool didFinishLaunchingWithOptions(const ApplicationLaunchOptions&) { return true; }
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}
  virtual void didBecomeActive() {}
  virtual void willResignActive() {}
  virtual void willTerminate() {}
  virtual void didReceiveMemoryWarning() {}
  virtual void didReceiveLocalNotification(const LocalNotification&) {}
  // The user chose the action `identifier` of a notification. `completionHandler` must be called
  // once the action is handled.
  virtual void handleActionWithIdentifier(const std::string&, const LocalNotification&,
                                          std::function<void()> completionHandler) {
    if (completionHandler) completionHandler();
  }
  // Another application asked this one to open `url`; true when it was handled.
  virtual bool openUrl(const std::string&) { return false; }
};

}  // namespace zanthe
