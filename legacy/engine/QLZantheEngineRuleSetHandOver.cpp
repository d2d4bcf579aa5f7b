// The rule-set hand-over: how a new rule set (and the device configuration delivered with it)
// reaches every part, in the order the parts rely on.
#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

namespace {

// The spatial objects the rules hold, each once.
QLPEnablementObserver::SpatialObjects spatialObjectsOf(const QLRuleSet::Rules& rules) {
  QLPEnablementObserver::SpatialObjects objects;
  for (const auto& rule : rules) {
    if (!rule || !rule->filter()) continue;
    for (auto& object : rule->filter()->spatialObjects()) {
      if (std::ranges::find(objects, object) == objects.end()) objects.push_back(std::move(object));
    }
  }
  return objects;
}

}  // namespace

void QLZantheEngine::deviceConfigurationDidChange() {
  auto& s = *state_;
  auto raw = s.ruleSetProvider->deviceConfiguration();
  if (!raw || raw == s.lastDeviceConfiguration) return;
  s.lastDeviceConfiguration = raw;
  const auto& configuration = *static_cast<const QLDeviceConfiguration*>(raw.get());
  {
    std::lock_guard lock(s.mutex);
    s.deviceConfiguration = configuration;
  }
  ZantheSDKContext::shared()->updateFromObjcConfiguration(configuration);
  const bool filtering = configuration.filteringEnabled.value_or(false);
  s.filteringEnabled.set(filtering);
  s.proxyDelegate->setFilteringEnabled(filtering);
  const bool sessionLogging = configuration.applicationLoggingEnabled.value_or(false);
  // Lines go to the Documents files unless the host installed a writer of its own.
  if (sessionLogging) QLSessionLogFile::installIfNone();
  QLSessionLogger::setSDKLoggingEnabled(sessionLogging);
  if (configuration.telemetry && configuration.telemetry->telemetryLoggingEnabled.value_or(false)) {
    Events::start();
  } else {
    Events::stop();
  }
  s.logger->info(ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native
                     ? kNativeModeLine
                     : kNormalModeLine);
  const TriggerEngine stored = configuration.triggerEngine.value_or("") == kDefaultTriggerEngineText
                                   ? TriggerEngine::ql
                                   : TriggerEngine::native;
  ZantheSDKConfiguration sdkConfiguration(stored);
  if (const auto endpoint = endpointUrl()) sdkConfiguration.setEndpointURL(*endpoint);
  s.store->save(sdkConfiguration, [](auto) {});
}

void QLZantheEngine::ruleSetDidChange(const std::shared_ptr<const QLRuleSet>& ruleSet) {
  auto& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.rulesByZone.clear();
    s.rulesByZoneSet.reset();
  }
  if (s.ruleSetState) {
    refreshObservingRuleSetState(true);
    s.ruleSetState.reset();
  }
  if (ruleSet) {
    s.ruleSetState = QLRuleSetState::stateForRuleSet(ruleSet);
    refreshObservingRuleSetState(false);
  }
  createZonesByRule(ruleSet);
  if (auto delegate = locationDelegate();
      delegate && delegate->respondsTo(QLPLocationDelegate::Method::didUpdateZoneInfo)) {
    s.environment.mainQueue->async(
        [delegate, zones = zoneInfosOf(ruleSet)] { delegate->didUpdateZoneInfo(zones); });
  }
  s.regionMonitoringSensor->setEnabled(false);

  // A tracker never sees a new rule set while its check-out manager still holds check-outs of
  // the old one: the managers forget theirs first, then take back the stored ones that the new
  // set still holds, and only then do the trackers get the set.
  s.rulesEvaluator->setRuleSet(ruleSet);
  // A new rule set starts without suppressions: the host's disabled zones and the quiet windows
  // still running (stored, so they survive a restart) apply to it again.
  if (ruleSet) {
    s.rulesEvaluator->suppressDisabledZones();
    s.rulesEvaluator->resuppressZonesInMRT();
  }
  // After the disabled zones, so their rules do not switch a sensor on for a moment.
  s.requisitionController->setRuleSet(ruleSet);
  s.fenceCheckOutManager->clearAllPendingCheckOuts();
  // Without a rule set (the session ended) stored check-ins stay stored for the next one.
  if (ruleSet) s.fenceCheckOutManager->restorePendingCheckOuts(ruleSet->fences());
  for (QLPRuleSetConsumer* tracker : s.fenceTrackers()) tracker->setRuleSet(ruleSet);
  s.beaconCheckOutManager->clearAllPendingCheckOuts();
  if (ruleSet) s.beaconCheckOutManager->restorePendingCheckOuts(ruleSet->beaconFilters());
  s.beaconTracker->setRuleSet(ruleSet);
  s.dateCriterionProvider->setRuleSet(ruleSet);
  s.ruleSetTemporalStateController->setRuleSet(ruleSet);
  // The stored rules come before the session has its recorder: the managers then found nothing
  // stored, and the fixes wait for the restore that the session's start runs.
  checkInsRestoredFor(ruleSet);
  // While the remote host is away the next connection tells it.
  if (s.remoteDevice) {
    s.remoteDevice->link()->sendJsonObject(QLRemoteSensorMakeMessage_SetGeofences(
        *s.remoteDevice->remoteSensors().location, polygonalFencesOf(zoneInfosOf(ruleSet))));
  }

  if (ruleSet) {
    QLSessionLogger::logData(kRulesetEndLine, QLSessionLogger::kSDKLogSuffix,
                             ZantheSDKContext::shared()->installRef().toString(), true);
    Events::rulesDownloadEnd();
  }
}

void QLZantheEngine::createZonesByRule(const std::shared_ptr<const QLRuleSet>& ruleSet) {
  std::map<std::string, QLRuleSet::Rules> byZone;
  if (ruleSet) {
    for (const auto& rule : ruleSet->rules()) {
      if (!rule) continue;
      for (const auto& zone : zoneIdsOfRule(*rule)) byZone[zoneKey(zone)].push_back(rule);
    }
  }
  std::lock_guard lock(state_->mutex);
  state_->rulesByZone = std::move(byZone);
  state_->rulesByZoneSet = ruleSet;
}

std::vector<std::string> QLZantheEngine::zoneIdsOfRule(const QLRule& rule) {
  std::vector<std::string> ids;
  for (const auto& zone : zoneInfosOfRule(rule)) ids.push_back(zone.ID);
  return ids;
}

std::vector<QLZoneInfo> QLZantheEngine::zoneInfosOfRule(const QLRule& rule) {
  // A rule belongs to the zones its check-in and check-out actions name.
  std::vector<QLZoneInfo> zones;
  for (const auto& item : rule.actions().items()) {
    const auto* action = dynamic_cast<const QLZoneCheckInOutAction*>(item.get());
    if (!action || action->zoneId().empty()) continue;
    QLZoneInfo zone = action->zoneInfo();
    if (const auto& filter = rule.filter()) {
      for (const auto& fence : filter->fences()) zone.fences.push_back(fence);
      for (const auto& beacon : filter->beacons()) zone.beacons.push_back(beacon);
    }
    zones.push_back(std::move(zone));
  }
  return zones;
}

std::set<QLZoneInfo> QLZantheEngine::zoneInfosOf(const std::shared_ptr<const QLRuleSet>& ruleSet) {
  // A zone named by several rules gathers the fences and beacons of all of them.
  std::map<std::string, QLZoneInfo> byId;
  if (ruleSet) {
    for (const auto& rule : ruleSet->rules()) {
      if (!rule) continue;
      for (auto& zone : zoneInfosOfRule(*rule)) {
        auto [it, added] = byId.try_emplace(zone.ID, zone);
        if (added) continue;
        auto& held = it->second;
        for (const auto& fence : zone.fences) {
          if (std::ranges::find(held.fences, fence) == held.fences.end())
            held.fences.push_back(fence);
        }
        for (const auto& beacon : zone.beacons) {
          if (std::ranges::find(held.beacons, beacon) == held.beacons.end()) {
            held.beacons.push_back(beacon);
          }
        }
      }
    }
  }
  std::set<QLZoneInfo> zones;
  for (auto& [id, zone] : byId) zones.insert(std::move(zone));
  return zones;
}

void QLZantheEngine::enablementOfRules(const Rules& rules, bool enabled) {
  if (!enabled) return;
  QLBeginDispatchZantheQueue([weak = weak_from_this(), rules] {
    auto self = weak.lock();
    if (!self) return;
    self->judgeWhenRestored([engine = self.get(), rules] {
      engine->state_->rulesEvaluator->evaluateRules(rules);
    });
  });
}

void QLZantheEngine::judgeWhenRestored(std::function<void()> judge) {
  auto& s = *state_;
  if (s.checkInsRestored) {
    judge();
    return;
  }
  if (s.heldJudgements.size() >= kMaxHeldJudgements) s.heldJudgements.pop_front();
  s.heldJudgements.push_back(std::move(judge));
}

void QLZantheEngine::restoreCheckInsOfFenceAndBeaconManagers(
    const std::shared_ptr<const QLRuleSet>& ruleSet) {
  auto& s = *state_;
  s.fenceCheckOutManager->clearAllPendingCheckOuts();
  s.fenceCheckOutManager->restorePendingCheckOuts(ruleSet->fences());
  s.beaconCheckOutManager->clearAllPendingCheckOuts();
  s.beaconCheckOutManager->restorePendingCheckOuts(ruleSet->beaconFilters());
}

void QLZantheEngine::checkInsRestoredFor(const std::shared_ptr<const QLRuleSet>& ruleSet) {
  auto& s = *state_;
  if (!ruleSet) s.heldJudgements.clear();
  s.checkInsRestored = ruleSet && s.sessionReady;
  if (!s.checkInsRestored) return;
  // In the order they came; each runs as it would have, with the restore behind it.
  auto held = std::exchange(s.heldJudgements, {});
  for (auto& judge : held) judge();
}

void QLZantheEngine::refreshObservingRuleSetState(bool detach) {
  auto& s = *state_;
  if (!s.ruleSetState) return;
  if (detach) {
    s.ruleSetState->setEnablementObserver(nullptr);
    return;
  }
  s.ruleSetState->setEnablementObserver(
      [weak = weak_from_this()](const QLRuleSet::Rules& rules, bool enabled) {
        auto self = weak.lock();
        if (!self) return;
        self->enablementOfRules(rules, enabled);
        QLBeginDispatchZantheQueue([weak, objects = spatialObjectsOf(rules), enabled] {
          auto again = weak.lock();
          if (!again) return;
          again->state_->requisitionController->refreshRequirements();
          for (QLPEnablementObserver* tracker : again->state_->trackers()) {
            tracker->enablementOfSpatialObjects(objects, enabled);
          }
        });
      });
}

std::vector<std::vector<LocationCoordinate2D>> engine_internal::polygonalFencesOf(
    const std::set<QLZoneInfo>& zones) {
  std::vector<std::vector<LocationCoordinate2D>> fences;
  std::set<const QLRuleFence*> seen;
  for (const auto& zone : zones) {
    for (const auto& fence : zone.fences) {
      const auto* shape =
          fence ? dynamic_cast<const QLPolygonal*>(fence->geometry().get()) : nullptr;
      if (!shape || !seen.insert(fence.get()).second) continue;
      std::vector<LocationCoordinate2D> vertices;
      for (const auto& vertex : shape->vertices()) vertices.push_back(vertex.coordinate());
      fences.push_back(std::move(vertices));
    }
  }
  return fences;
}

}  // namespace zanthe
