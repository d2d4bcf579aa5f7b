// Foreground and background: the requirements the engine holds while the application is in the
// background, the region monitoring that lets the platform relaunch it, and the schedule.
#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

void QLZantheEngine::monitorRegionAndStartSignificantLocationService() {
  auto& s = *state_;
  if (authenticationState() != QLAuthenticationStateAuthenticated) return;
  const auto fix = s.positionSensor->location().get();
  if (!fix) return;
  // The regions around the fix are made for the native engine without switching the process-wide
  // engine: other queues read it meanwhile.
  s.nativeFenceTracker->locationUpdated(*fix);
  s.regionMonitoringSensor->setMonitoredFences(s.nativeFenceTracker->monitoredFences().get());
  s.regionMonitoringSensor->setEnabled(true);
  s.environment.mainQueue->async([manager = s.environment.locationManager] {
    manager->startMonitoringSignificantLocationChanges();
  });
}

void QLZantheEngine::refreshKeepAliveLocationRequirement(bool required) {
  if (required) {
    startKeepAliveLocationRequirement();
  } else {
    stopKeepAliveLocationRequirement();
  }
}

void QLZantheEngine::startKeepAliveLocationRequirement() {
  onEngineQueue([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto& s = *self->state_;
    if (s.keepAliveLocationRequirement) return;
    if (self->authenticationState() != QLAuthenticationStateAuthenticated) return;
    s.keepAliveLocationRequirement = s.locationSensor->requireEnablement();
  });
}

void QLZantheEngine::stopKeepAliveLocationRequirement() {
  onEngineQueue([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto& s = *self->state_;
    if (!s.keepAliveLocationRequirement) return;
    s.locationSensor->releaseRequirement(s.keepAliveLocationRequirement);
    s.keepAliveLocationRequirement.reset();
  });
}

void QLZantheEngine::refreshLocationProcessModeRequirement(bool required) {
  if (required) {
    startLocationProcessModeRequirement();
  } else {
    stopLocationProcessModeRequirement();
  }
}

void QLZantheEngine::startLocationProcessModeRequirement() {
  state_->signalGraph->setLocationModeProcessorEnabled(true);
}

void QLZantheEngine::stopLocationProcessModeRequirement() {
  state_->signalGraph->setLocationModeProcessorEnabled(false);
}

void QLZantheEngine::refreshScheduleEnabled(bool enabled) {
  state_->schedule->setEnabled(enabled &&
                               authenticationState() == QLAuthenticationStateAuthenticated);
}

}  // namespace zanthe
