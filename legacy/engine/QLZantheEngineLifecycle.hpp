// QLZantheEngineLifecycle: what the application delegate hooks call of the engine as the host
// application moves between foreground and background, becomes active, resigns or terminates.
// The engine implements it; the hooks hold it, so they can be tested against a recording fake.
//
// Called on the main thread; every operation queues its own work and returns at once.
#pragma once

namespace zanthe {

class QLZantheEngineLifecycle {
 public:
  virtual ~QLZantheEngineLifecycle() = default;

  virtual void applicationEnterForeground() = 0;
  virtual void applicationEnterBackground() = 0;
  virtual void applicationDidBecomeActive() = 0;
  virtual void applicationWillResignActive() = 0;
  virtual void applicationWillTerminate() = 0;
  virtual void applicationLaunchedDueToLocation() = 0;

  // Holds the keep-alive location requirement while `required`.
  virtual void refreshKeepAliveLocationRequirement(bool required) = 0;
  // Puts the signal graph in its background process mode while `required`.
  virtual void refreshLocationProcessModeRequirement(bool required) = 0;
  // Enables the engine's task schedule when `enabled` and the session is authenticated.
  virtual void refreshScheduleEnabled(bool enabled) = 0;
};

}  // namespace zanthe
