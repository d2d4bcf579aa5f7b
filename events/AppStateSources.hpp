// AppStateSources: where an application state snapshot reads the battery, the public location
// manager and the SDK context. `current()` answers the process-wide ones; tests pass their own.
//
//   AppStateSources::setLocationManager(manager);   // by the older layer, once it has one
//   auto state = AppState::snapshot(provider.lastRuleDownloadOrNever(), {});
//
// The registered manager slot is guarded by a mutex of its own.
#pragma once

#include <memory>

#include "core/context/ZantheSDKContext.hpp"
#include "interfaces/QLPLocationManagerSource.hpp"
#include "platform/Battery.hpp"

namespace zanthe {

struct AppStateSources {
  std::shared_ptr<Battery> battery;
  // Nothing while the public location manager does not exist.
  std::shared_ptr<const QLPLocationManagerSource> locationManager;
  std::shared_ptr<ZantheSDKContext> context;

  static AppStateSources current();
  static void setLocationManager(std::shared_ptr<const QLPLocationManagerSource> manager);
};

}  // namespace zanthe
