// QLZantheSDK: the one include a host application needs for the framework's public API: the
// location manager, the delegates it calls, the zone summaries it hands over, and the platform
// pieces a host installs before first use (the location simulator, the main queue it pumps, the
// notices and URL opener through which the SDK shows the user its messages and opens URLs).
//
//   #include "legacy/engine/QLZantheSDK.hpp"   // installed also as <QLZantheSDK.hpp>
//
//   auto simulator = zanthe::LocationSimulator::create(zanthe::TimerService::system());
//   zanthe::QLLocationManager::installEnvironment({.platform = {.locationManager = simulator}});
//   auto& manager = zanthe::QLLocationManager::instance();
//   manager.setZantheDelegate(delegate);
//   manager.authenticateWithApiKey(apiKey);
//   zanthe::MainQueue::shared()->runFor(60);    // delegate callbacks arrive while it is pumped
//   zanthe::exitHostProcess(0);                 // not `return` from main (HostExit.hpp)
#pragma once

#include "legacy/engine/QLLocationManager.hpp"
#include "legacy/engine/QLNamedException.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "legacy/rules/actions/QLPLocationDelegate.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "platform/HostExit.hpp"
#include "platform/HostUrlOpener.hpp"
#include "platform/LinuxUserNotices.hpp"
#include "platform/Location.hpp"
#include "platform/LocationAuthorization.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Timer.hpp"
