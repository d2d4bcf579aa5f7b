// The application lifecycle: the engine's entry points that the application hooks call.
#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

// ---------------------------------------------------------------------------------------------
// Lifecycle

void QLZantheEngine::applicationEnterForeground() {
  QLBeginDispatchZantheQueue([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refreshRequiresUserInterventionForLocationServices();
  });
}

void QLZantheEngine::applicationEnterBackground() {
  QLBeginDispatchZantheQueue([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->monitorRegionAndStartSignificantLocationService();
  });
}

void QLZantheEngine::applicationDidBecomeActive() {
  auto& s = *state_;
  s.environment.mainQueue->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || self->authenticationState() != QLAuthenticationStateAuthenticated) return;
    const auto& manager = self->state_->environment.locationManager;
    manager->startUpdatingLocation();
    manager->stopMonitoringSignificantLocationChanges();
  });
}

void QLZantheEngine::applicationWillResignActive() {}

void QLZantheEngine::applicationWillTerminate() {
  QLBeginDispatchZantheQueue([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->monitorRegionAndStartSignificantLocationService();
  });
}

void QLZantheEngine::applicationLaunchedDueToLocation() {
  QLBeginDispatchZantheQueue([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->state_->ruleSetProvider->refreshRuleSet();
  });
}

}  // namespace zanthe
