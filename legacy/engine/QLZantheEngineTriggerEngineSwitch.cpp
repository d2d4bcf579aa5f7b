// The trigger-engine switch: between the default engine (continuous updates, the fence tracker)
// and the native engine (the platform's region monitoring, the native fence tracker).
#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

// Any value other than the raw value of `TriggerEngine::ql` selects the native engine, so an
// unknown number ends in the else branch. In both branches the shared context gets its new engine
// first, because `refreshNativeFenceTrackerRequirement` reads it from there to choose between
// start and stop.
void QLZantheEngine::setLocationEngineTo(std::int64_t triggerEngine) {
  QLDispatchZantheQueue([this, triggerEngine] {
    auto& s = *state_;
    const std::string installRef = ZantheSDKContext::shared()->installRef().toString();
    const bool authenticated = authenticationState() == QLAuthenticationStateAuthenticated;
    if (triggerEngine == rawValue(TriggerEngine::ql)) {
      ZantheSDKContext::shared()->setTriggerEngine(TriggerEngine::ql);
      refreshDependencyProviderForRulesEvaluator();
      s.logger->info(kNormalProviderLine);
      refreshNativeFenceTrackerRequirement();
      cleanupRegions();
      QLSessionLogger::logData(kNativeToNormalLine, QLSessionLogger::kSDKLogSuffix, installRef,
                               true);
      s.logger->info(kSwitchedToNormalLine);
      // Location manager calls go to the main queue. `authenticated` is the value read at the
      // start of the switch, so a session that changes before this block runs does not alter its
      // choice. Without a session the manager is left as it was.
      s.environment.mainQueue->async([manager = s.environment.locationManager, authenticated] {
        if (!authenticated) return;
        manager->startUpdatingLocation();
        manager->stopMonitoringSignificantLocationChanges();
      });
    } else {
      ZantheSDKContext::shared()->setTriggerEngine(TriggerEngine::native);
      refreshDependencyProviderForRulesEvaluator();
      s.logger->info(kNativeProviderLine);
      refreshNativeFenceTrackerRequirement();
      QLSessionLogger::logData(kNormalToNativeLine, QLSessionLogger::kSDKLogSuffix, installRef,
                               true);
      s.logger->info(kSwitchedToNativeLine);
      // Continuous updates are started for the native engine too. Significant-change monitoring is
      // not started here but in `monitorRegionAndStartSignificantLocationService`.
      s.environment.mainQueue->async([manager = s.environment.locationManager, authenticated] {
        if (authenticated) manager->startUpdatingLocation();
      });
    }
  });
}

// Asks the delivered device configuration, not the shared context, so a call to
// `setLocationEngineTo` does not change the answer.
bool QLZantheEngine::isTriggerEngineHybrid() const {
  return deviceConfiguration().triggerEngine.value_or("") ==
         ZantheSDKConstants::triggerEngineHybrid();
}

// Both conditions must hold: with the native engine chosen but no authenticated session,
// `required` is false and the requirement is stopped. Run this again after either one changes.
void QLZantheEngine::refreshNativeFenceTrackerRequirement() {
  const bool required = ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native &&
                        authenticationState() == QLAuthenticationStateAuthenticated;
  if (required) {
    startNativeFenceTrackerRequirement();
  } else {
    stopNativeFenceTrackerRequirement();
  }
}

void QLZantheEngine::startNativeFenceTrackerRequirement() {
  onEngineQueue([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto& s = *self->state_;
    // A repeated start ends here, so the fences set on the sensor are not replaced while the
    // requirement is held.
    if (s.keepNativeFenceTrackerRequirement) return;
    // The sensor starts over the fences chosen so far; the tracker requires it.
    s.regionMonitoringSensor->setMonitoredFences(s.nativeFenceTracker->monitoredFences().get());
    QLRefreshRequirement(*s.nativeFenceTracker, s.keepNativeFenceTrackerRequirement, true);
  });
}

// The weak pointer lets work that outlives the engine end without touching its state.
void QLZantheEngine::stopNativeFenceTrackerRequirement() {
  onEngineQueue([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto& s = *self->state_;
    QLRefreshRequirement(*s.nativeFenceTracker, s.keepNativeFenceTrackerRequirement, false);
  });
}

// Sources are passed as addresses of the sensors' and trackers' own properties, not as copies of
// their values. `nativeEngine` is a function, so the engine is looked up in the shared context at
// each call.
void QLZantheEngine::refreshDependencyProviderForRulesEvaluator() {
  auto& s = *state_;
  // The device's sensors live as long as the engine, which keeps the device.
  const auto heading = s.device->headingSensor();
  const auto battery = s.device->batterySensor();
  s.rulesEvaluator->setDependencyProvider(
      std::make_shared<QLRuleDependencyProvider>(QLRuleDependencyProvider::Sources{
          .location = &s.positionSensor->location(),
          .date = &s.dateCriterionProvider->date(),
          .beacons = &s.beaconSensor->detectedBeaconRanges(),
          .heading = heading ? &heading->heading() : nullptr,
          .batteryCharge = battery ? &battery->chargeProperty() : nullptr,
          .fenceTracker = {.location = &s.fenceTracker->location(),
                           .hits = &s.fenceTracker->hittingFences()},
          .nativeFenceTracker = {.location = &s.nativeFenceTracker->location(),
                                 .hits = &s.nativeFenceTracker->hittingFences()},
          .nativeEngine =
              [] { return ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native; },
      }));
}

}  // namespace zanthe
