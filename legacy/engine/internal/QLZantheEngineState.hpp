// The engine's state and the helpers its files share. Private to the engine's own files
// (QLZantheEngine*.cpp): one place holds every part the composition builds, so each step of the
// engine's life reads and changes the same parts.
//
//   auto& s = *state_;                     // inside a QLZantheEngine member
//   s.rulesEvaluator->setRuleSet(ruleSet);
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/context/EndpointUrl.hpp"
#include "core/context/ZantheSDKConfiguration.hpp"
#include "core/context/ZantheSDKConstants.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/keychain/Keychain.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/logging/ScopedLogger.hpp"
#include "core/scheduling/DefaultScheduler.hpp"
#include "core/scheduling/GCDispatchTimer.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "events/TriggerNotificationManager.hpp"
#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"
#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "legacy/engine/QLDevice.hpp"
#include "legacy/engine/QLEnergyTestRemoteiOSDevice.hpp"
#include "legacy/engine/QLHostiOSDevice.hpp"
#include "legacy/engine/QLLocationManagerProxyDelegate.hpp"
#include "legacy/engine/QLRemoteiOSDevice.hpp"
#include "legacy/engine/QLRequisitionController.hpp"
#include "legacy/engine/QLRuleDependencyProvider.hpp"
#include "legacy/engine/QLZantheQueues.hpp"
#include "legacy/infrastructure/logging/QLSessionLogFile.hpp"
#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/transport/QLHTTPServerRequestClient.hpp"
#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"
#include "legacy/infrastructure/transport/QLSessionRequestClient.hpp"
#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/checkout/QLTelemetryCheckOutReporter.hpp"
#include "legacy/rules/checkout/QLTriggerCheckInRecorder.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluator.hpp"
#include "legacy/rules/evaluation/QLStoredNotificationDispatcher.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/provider/QLRulesPersister.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "legacy/rules/schedule/QLDateCriterionProvider.hpp"
#include "legacy/rules/state/QLRuleSetState.hpp"
#include "legacy/rules/state/QLRuleSetTemporalStateController.hpp"
#include "legacy/rules/tracking/QLBeaconTracker.hpp"
#include "legacy/rules/tracking/QLNativeFenceTracker.hpp"
#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"
#include "network/DataControllerEnvelopeStore.hpp"
#include "network/DefaultHttpClient.hpp"
#include "network/HttpSession.hpp"
#include "network/ObjcVeltrixAPITriggers.hpp"
#include "network/VeltrixNotificationPoster.hpp"
#include "network/ZantheAPI.hpp"
#include "network/ZantheAPIs.hpp"
#include "persistence/DataController.hpp"
#include "persistence/store/PersistentContainer.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/HostUrlOpener.hpp"
#include "platform/LinuxUserNotices.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "platform/SerialQueue.hpp"
#include "signal_processing/graph/SignalGraph.hpp"
#include "telemetry/Events.hpp"
#include "telemetry/PageRequestTelemetry.hpp"
#include "zones/pagination/Pagination.hpp"

namespace zanthe {

namespace engine_internal {

inline constexpr const char* kLogScope = "QLZantheEngine";

// Runs the task at once when already on the engine queue, else queues it there: callers on the
// main thread (the application hooks) never wait for the engine queue.
inline void onEngineQueue(Task task) {
  if (QLZantheQueue()->isCurrent()) {
    task();
  } else {
    QLBeginDispatchZantheQueue(std::move(task));
  }
}

// The key of a zone in the rules by zone. The store gives zone ids back as it prints UUIDs (upper
// case), while a rule set may spell them in lower case: a UUID is keyed in one spelling.
inline std::string zoneKey(const std::string& zoneId) {
  const auto uuid = Uuid::fromString(zoneId);
  return uuid ? uuid->toString() : zoneId;
}

// Where a process keeps its data when the host names no folder.
std::filesystem::path defaultDataDirectory();
// The one folder of secrets (the API key, the installation reference) in the data folder. Items
// are still found where earlier versions kept them: the API key in "Secrets" beside it, the
// installation reference in the secrets folder of the default data folder.
std::shared_ptr<SecretStore> secretStoreIn(const std::filesystem::path& dataDirectory);

// The polygonal fences of the zones, each as its vertices in order, each fence once.
std::vector<std::vector<LocationCoordinate2D>> polygonalFencesOf(const std::set<QLZoneInfo>& zones);

}  // namespace engine_internal

struct QLZantheEngine::State {
  // --- fixed at configuration (read from any thread afterwards) ---
  Environment environment;
  // Adapters the components hold by reference: declared first, so they go last.
  struct Adapters;
  std::unique_ptr<Adapters> adapters;
  // Held while a downloaded answer is handed to the provider; the engine's end waits for it.
  struct Life {
    std::mutex mutex;
    bool alive = true;
  };
  std::shared_ptr<Life> life = std::make_shared<Life>();
  std::shared_ptr<ScopedLogger> logger = std::make_shared<ScopedLogger>(engine_internal::kLogScope);
  std::shared_ptr<Keychain> keychain;
  // Shared with the event deliveries, which may complete after the engine has gone.
  std::shared_ptr<DataController> store;
  std::shared_ptr<HttpSession> httpSession;
  std::shared_ptr<QLKorvaneStringConfiguration> serializer;
  std::shared_ptr<QLHTTPServerRequestClient> unauthenticatedRequestClient;
  std::shared_ptr<QLSessionManager> sessionManager;
  std::shared_ptr<QLSessionRequestClient> requestClient;
  std::shared_ptr<QLPRulesDownloader> rulesDownloader;
  std::unique_ptr<QLNotationRuleSetSerializer> ruleSetSerializer;
  std::unique_ptr<QLRulesPersister> rulesPersister;
  std::shared_ptr<QLTaskSchedule> schedule;
  std::shared_ptr<QLCoreLocationSensor> locationSensor;
  std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionMonitoringSensor;
  std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor;
  std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor;
  std::shared_ptr<QLUIKitBatterySensor> batterySensor;
  std::shared_ptr<QLHostiOSDevice> hostDevice;
  // The device the profile chose: hostDevice, or a remote one (then also remoteDevice).
  std::shared_ptr<QLDevice> device;
  std::shared_ptr<QLRemoteiOSDevice> remoteDevice;
  // Where positions come from: the chosen device's location sensor.
  std::shared_ptr<QLPLocationSensor> positionSensor;
  std::shared_ptr<QLLocationManagerProxyDelegate> proxyDelegate;
  std::unique_ptr<QLLocationPoller> locationPoller;
  std::shared_ptr<QLZantheAPIRuleSetProvider> ruleSetProvider;
  std::shared_ptr<QLCheckInRecorder> checkInRecorder;
  std::shared_ptr<QLBeaconCheckInRecorder> beaconCheckInRecorder;
  std::shared_ptr<QLRuleFenceCheckOutManager> fenceCheckOutManager;
  std::shared_ptr<QLBeaconCheckOutManager> beaconCheckOutManager;
  std::shared_ptr<QLRuleFenceTracker> fenceTracker;
  std::shared_ptr<QLNativeFenceTracker> nativeFenceTracker;
  std::shared_ptr<QLBeaconTracker> beaconTracker;
  std::shared_ptr<QLDateCriterionProvider> dateCriterionProvider;
  std::shared_ptr<QLRuleSetTemporalStateController> ruleSetTemporalStateController;
  // The trackers that follow the device against the fences, and all three trackers.
  std::array<QLPRuleSetConsumer*, 2> fenceTrackers() const {
    return {fenceTracker.get(), nativeFenceTracker.get()};
  }
  std::array<QLPEnablementObserver*, 3> trackers() const {
    return {fenceTracker.get(), nativeFenceTracker.get(), beaconTracker.get()};
  }
  std::shared_ptr<QLRuleEvaluator> rulesEvaluator;
  std::shared_ptr<QLRequisitionController> requisitionController;
  std::shared_ptr<QLActionEnvironment> actionEnvironment;
  std::shared_ptr<SignalGraph> signalGraph;
  // The product API client over httpSession; also the paginator's page fetcher.
  std::shared_ptr<ZantheAPI> productApi;

  QLObservableProperty<std::int64_t> authenticationState{kAuthenticationStateKey, 0};
  QLObservableProperty<bool> authenticationStateChanging{"authenticationStateChanging", false};
  QLObservableProperty<bool> filteringEnabled{"filteringEnabled", false};

  // --- owned by the engine queue ---
  std::shared_ptr<QLKVObserver> authenticationStateObservation;
  std::shared_ptr<QLKVObservation> sourceRuleSetObservation;
  std::shared_ptr<QLKVObservation> beaconObservation;
  std::shared_ptr<QLKVObservation> locationServicesObservation;
  std::shared_ptr<QLKVObservation> locationObservation;
  std::shared_ptr<QLKVObservation> nativeFencesObservation;
  std::shared_ptr<QLKVObservation> nativeAwaitingObservation;
  std::shared_ptr<QLKVObservation> regionAwaitingHitsObservation;
  std::shared_ptr<QLKVObservation> deviceExitObservation;
  std::shared_ptr<QLRequirementToken> keepAliveLocationRequirement;
  std::shared_ptr<QLRequirementToken> keepNativeFenceTrackerRequirement;
  // Held on the fence and beacon trackers while authenticated.
  std::shared_ptr<QLRequirementToken> fenceTrackerRequirement;
  std::shared_ptr<QLRequirementToken> beaconTrackerRequirement;
  bool hasAuthenticatedBefore = false;
  // Whether the check-out managers have restored the stored check-ins of the current rule set
  // through the session's recorder. Until they have, the fixes and rule evaluations that could
  // check in or out wait here (at most kMaxHeldJudgements, the oldest dropped first) and are
  // judged in order once the restore has run: judged before, a fix finds no awaited check-out
  // and opens a second chain for the visit.
  bool checkInsRestored = false;
  std::deque<std::function<void()>> heldJudgements;
  // Set once the session's recorder (none without an event API) is in place, cleared when the
  // session ends.
  bool sessionReady = false;
  std::shared_ptr<QLRuleSetState> ruleSetState;
  std::shared_ptr<const void> lastDeviceConfiguration;
  std::optional<bool> requiresLocationServicesIntervention;
  std::optional<bool> requiresPowerModeIntervention;

  // --- guarded by mutex ---
  mutable std::mutex mutex;
  bool enabled = false;
  std::shared_ptr<QLPLocationDelegate> locationDelegate;
  std::shared_ptr<QLPSessionDelegate> sessionDelegate;
  std::map<std::string, std::string> customEventMetaData;
  std::string globalUrl;
  QLDeviceConfiguration deviceConfiguration;
  std::map<std::string, QLRuleSet::Rules> rulesByZone;
  std::shared_ptr<const QLRuleSet> rulesByZoneSet;
  std::shared_ptr<TriggerNotificationManager> triggerNotificationManager;
  std::shared_ptr<QLTriggerCheckInRecorder> triggerRecorder;
  // Made at each authentication for the product API's host, switched on while authenticated;
  // none before the first authentication.
  std::shared_ptr<Pagination> pagination;
};

// The objects the components reach the engine and the store through.
struct QLZantheEngine::State::Adapters {
  // The session manager's state as the rule set provider observes it.
  struct Session final : QLPAuthenticationStateProvider {
    QLObservableProperty<std::int64_t> state{QLPSessionManager::kAuthenticationStateKey, 0};
    std::weak_ptr<QLSessionManager> manager;
    QLObservableProperty<std::int64_t>& authenticationState() override { return state; }
    std::optional<QLCredentials> credentials() const override {
      auto m = manager.lock();
      return m ? m->credentials() : std::nullopt;
    }
  } session;

  struct LocationSource final : QLPLocationSource {
    std::shared_ptr<QLPLocationSensor> sensor;
    QLObservableProperty<std::optional<Location>>& location() override {
      return sensor->location();
    }
  } locationSource;

  struct RulesTelemetry final : QLPRulesDownloadTelemetry {
    void rulesDownloadRequestedBy(const std::string& reason) override {
      Events::rulesDownloadRequested(reason);
    }
    void rulesDownloadBegin() override { Events::rulesDownloadBegin(); }
    void rulesDownloadEnd() override { Events::rulesDownloadEnd(); }
  } rulesTelemetry;

  // The engine's rules by zone, for the evaluator.
  struct EvaluatorEngine final : QLPRuleEvaluatorEngine {
    std::function<QLRuleSet::Rules(const std::string&)> rulesForZone;
    QLRuleSet::Rules ruleSetForZone(const std::string& zoneId) const override {
      return rulesForZone ? rulesForZone(zoneId) : QLRuleSet::Rules{};
    }
  } evaluatorEngine;

  // The store's zone records as the evaluator reads them.
  struct ZoneRecords final : QLPZoneRecordStore {
    DataController* store = nullptr;
    void getAllZonesJustTriggered(
        std::function<void(std::vector<ZoneJustTriggeredRecord>)> completion) override {
      store->getAllZonesJustTriggered([completion = std::move(completion)](auto result) {
        std::vector<ZoneJustTriggeredRecord> records;
        if (result) {
          for (const auto& row : *result) {
            if (row && row->zoneId() && row->expiryDate()) {
              records.push_back({*row->zoneId(), *row->expiryDate()});
            }
          }
        }
        if (completion) completion(std::move(records));
      });
    }
    void removeZoneJustTriggeredById(const Uuid& zoneId,
                                     std::function<void()> completion) override {
      store->removeZoneJustTriggered(zoneId, [completion = std::move(completion)](auto) {
        if (completion) completion();
      });
    }
    std::vector<std::string> getAllDisabledZones() override {
      std::promise<std::vector<std::string>> answer;
      auto future = answer.get_future();
      store->getAllDisabledZones([&answer](auto result) {
        std::vector<std::string> ids;
        if (result) {
          for (const auto& row : *result) {
            if (row && row->zoneId()) ids.push_back(*row->zoneId());
          }
        }
        answer.set_value(std::move(ids));
      });
      return future.get();
    }
    void insertZoneJustTriggered(const ZoneJustTriggeredRecord& record) override {
      store->insert(QLZoneJustTriggered{.zoneId = record.zoneId, .expiryDate = record.expiryDate},
                    [zoneId = record.zoneId](std::expected<void, Error> saved) {
                      if (!saved) {
                        ScopedLogger(engine_internal::kLogScope)
                            .warn("Could not store the quiet window of zone " + zoneId + ": " +
                                  saved.error().localizedDescription);
                      }
                    });
    }
    void removeStaleNotifications(std::function<void()> completion) override {
      store->removeStaleNotifications([completion = std::move(completion)](auto) {
        if (completion) completion();
      });
    }
  } zoneRecords;

  // Posts the stored notifications again (those whose delivery had not finished, also in an
  // earlier process) through the session's notification manager; nothing while there is none.
  struct Dispatcher final : QLPStoredNotificationDispatcher {
    std::function<std::shared_ptr<TriggerNotificationManager>()> manager;
    DataController* store = nullptr;
    const Clock* clock = nullptr;
    void sendDispatchNotifications() override {
      auto current = manager ? manager() : nullptr;
      if (!current) return;
      QLStoredNotificationDispatcher(std::move(current), QLZantheQueue(), *store, *clock)
          .sendDispatchNotifications();
    }
  } dispatcher;
};
}  // namespace zanthe
