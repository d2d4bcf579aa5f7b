#include "legacy/engine/QLZantheEngine.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdlib>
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

namespace {

constexpr const char* kLogScope = "QLZantheEngine";
constexpr const char* kStoreFolder = "Store";
// Where earlier versions kept the API key, beside the secrets folder.
constexpr const char* kEarlierSecretsFolder = "Secrets";
constexpr const char* kUserDefaultsFile = "UserDefaults.json";
// The built-in global configuration endpoint; a host or test names its own.
constexpr const char* kDefaultGlobalUrl = "https://config.qlzanthe.com/config/";

// Runs the task at once when already on the engine queue, else queues it there: callers on the
// main thread (the application hooks) never wait for the engine queue.
void onEngineQueue(Task task) {
  if (QLZantheQueue()->isCurrent()) {
    task();
  } else {
    QLBeginDispatchZantheQueue(std::move(task));
  }
}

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

std::int64_t asState(const QLKVValue& value) {
  if (const auto* v = std::any_cast<std::int64_t>(&value)) return *v;
  return QLAuthenticationStateNotAuthenticated;
}

Error insecureEndpointError(const std::string& what) {
  return Error{QLZantheEngine::kErrorDomain, QLZantheEngine::kInsecureEndpoint,
               what + " must use https (plain http only to this machine)"};
}

// Where the zone pages of the product API at `productApi` are asked for: its origin (scheme,
// host and port, nothing of its path) and "/zonesAtGeometry".
std::optional<Url> pageUrlFor(const Url& productApi) {
  std::string text = productApi.scheme() + "://" + productApi.host();
  if (const auto port = productApi.port()) text += ":" + std::to_string(*port);
  return Url::parse(text + "/zonesAtGeometry");
}

std::filesystem::path defaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "QLZantheSDK";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "QLZantheSDK";
  }
  return std::filesystem::temp_directory_path() / "QLZantheSDK";
}

// The one folder of secrets (the API key, the installation reference) in the data folder. Items
// are still found where earlier versions kept them: the API key in "Secrets" beside it, the
// installation reference in the secrets folder of the default data folder.
std::shared_ptr<SecretStore> secretStoreIn(const std::filesystem::path& dataDirectory) {
  const auto root = dataDirectory / FileSecretStore::kSecretsFolderName;
  std::vector<std::filesystem::path> earlier{dataDirectory / kEarlierSecretsFolder};
  if (const auto shared = FileSecretStore::defaultRoot(); shared && *shared != root) {
    earlier.push_back(*shared);
  }
  return std::make_shared<FileSecretStore>(root, std::move(earlier));
}

// A store lives for the process, as the shared one does, with the clock it stamps rows by and the
// timers the event deliveries wait on: its queue and those deliveries may still finish work after
// the engine that opened it has gone.
struct KeptStore {
  std::shared_ptr<DataController> store;
  std::shared_ptr<const Clock> clock;
  std::shared_ptr<TimerService> timers;
};
void keepForTheProcess(KeptStore kept) {
  static auto* mutex = new std::mutex;
  static auto* stores = new std::vector<KeptStore>;
  std::lock_guard lock(*mutex);
  stores->push_back(std::move(kept));
}

std::expected<void, Error> makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return std::unexpected(Error{QLZantheEngine::kErrorDomain, error.value(),
                                 "cannot make " + folder.string() + ": " + error.message()});
  }
  ::chmod(folder.c_str(), 0700);
  return {};
}

// A sensor's requirement, kept alive by the sensor's owners.
template <class Sensor>
std::shared_ptr<QLPRequisitionable> accessOf(const std::shared_ptr<Sensor>& sensor) {
  if (!sensor) return nullptr;
  return std::shared_ptr<QLPRequisitionable>(sensor, &sensor->access());
}

// The device the environment's profile names: the host device for the normal profile and for a
// remote one that remote profiles are not enabled for, else a remote device on the engine's timers
// and clock, whose values arrive on the sensors queue as the platform's do.
std::expected<std::shared_ptr<QLDevice>, Error> deviceForEnvironment(
    const QLZantheEngineEnvironment& env, const std::shared_ptr<QLHostiOSDevice>& host,
    ScopedLogger& logger) {
  const QLDevice::Configuration configuration{.profileIdentifier = env.deviceProfileIdentifier,
                                              .hostInfo = env.hostInfo,
                                              .settings = env.deviceProfileSettings};
  const QLRemoteiOSDevice::Pieces pieces{.timers = *env.timers,
                                         .clock = *env.clock,
                                         .sensorsQueue = QLSensorsQueue::sharedQueue(),
                                         .connectQueue = nullptr};
  try {
    if (QLDeviceProfile::resolve(configuration.profileIdentifier, configuration.hostInfo,
                                 configuration.settings)
            .remoteRefused) {
      logger.warn("The device profile " + configuration.profileIdentifier +
                  " is not enabled: the platform's sensors are used");
    }
    return QLDevice::deviceForProfile(
        configuration,
        {.host = [host] { return host; },
         .remote = [&pieces](const std::string& hostName, int port) -> std::shared_ptr<QLDevice> {
           return std::make_shared<QLRemoteiOSDevice>(hostName, port, pieces);
         },
         .energyTest = [&pieces](const std::string& hostName,
                                 int port) -> std::shared_ptr<QLDevice> {
           return std::make_shared<QLEnergyTestRemoteiOSDevice>(hostName, port, pieces);
         }});
  } catch (const QLDeviceUnknownProfileException&) {
    return std::unexpected(
        Error{QLZantheEngine::kErrorDomain, QLZantheEngine::kUnknownDeviceProfile,
              "No device profile is named \"" + configuration.profileIdentifier + "\""});
  }
}

// The polygonal fences of the zones, each as its vertices in order, each fence once.
std::vector<std::vector<LocationCoordinate2D>> polygonalFencesOf(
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

// The text under `key` of the host's information; empty when it holds none.
std::string hostText(const nlohmann::json& info, const char* key) {
  const auto found = info.is_object() ? info.find(key) : info.end();
  return info.is_object() && found != info.end() && found->is_string() ? found->get<std::string>()
                                                                       : std::string();
}

// The notices of a host that gave none: each notice a line of the engine's log, the application
// on screen or not as the application hooks keep it in the context.
class LoggedUserNotices final : public UserNotices {
 public:
  explicit LoggedUserNotices(std::shared_ptr<ScopedLogger> logger)
      : lines_([logger = std::move(logger)](const std::string& line) { logger->info(line); }) {}

  ApplicationState applicationState() const override {
    return ZantheSDKContext::shared()->applicationState() == SDKApplicationState::background
               ? ApplicationState::background
               : ApplicationState::active;
  }
  AlertOutcome presentAlert(const std::string& title, const std::string& message) override {
    return lines_.presentAlert(title, message);
  }
  void presentLocalNotification(const LocalNotification& notification) override {
    lines_.presentLocalNotification(notification);
  }

 private:
  LinuxUserNotices lines_;
};

// The host's notices, URL opener and local-notification switch, where it gave none.
void fillNoticeDefaults(QLZantheEngineEnvironment& env,
                        const std::shared_ptr<ScopedLogger>& logger) {
  if (!env.userNotices) env.userNotices = std::make_shared<LoggedUserNotices>(logger);
  if (!env.urlOpener)
    env.urlOpener = std::make_shared<HostUrlOpener>(std::set<std::string>{}, nullptr);
  if (!env.isLocalNotificationEnabled) {
    env.isLocalNotificationEnabled =
        [enabled = QLZantheEngine::localNotificationsEnabledIn(env.hostInfo)] { return enabled; };
  }
}

// The key of a zone in the rules by zone. The store gives zone ids back as it prints UUIDs (upper
// case), while a rule set may spell them in lower case: a UUID is keyed in one spelling.
std::string zoneKey(const std::string& zoneId) {
  const auto uuid = Uuid::fromString(zoneId);
  return uuid ? uuid->toString() : zoneId;
}

}  // namespace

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
  std::shared_ptr<ScopedLogger> logger = std::make_shared<ScopedLogger>(kLogScope);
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
                        ScopedLogger(kLogScope).warn("Could not store the quiet window of zone " +
                                                     zoneId + ": " +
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

namespace {

// The check-out managers' and the actions' recorder, fence and beacon alike: the trigger
// recorder of the current session, none while not authenticated (check-ins are then not stored
// and check-outs not posted).
class SessionCheckInRecorder final : public QLCheckInRecorder, public QLBeaconCheckInRecorder {
 public:
  explicit SessionCheckInRecorder(
      std::function<std::shared_ptr<QLTriggerCheckInRecorder>()> current)
      : current_(std::move(current)) {}
  std::expected<void, Error> storePendingEvent(const QLPendingCheckIn& pending) override {
    if (auto r = current_()) return r->storePendingEvent(pending);
    return notAuthenticated();
  }
  std::vector<std::expected<QLPendingCheckIn, Error>> storedPendingEvents() override {
    if (auto r = current_()) return r->storedPendingEvents();
    return {};
  }
  void postCheckIn(const QLPendingCheckIn& pending) override {
    if (auto r = current_()) r->postCheckIn(pending);
  }
  void checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) override {
    if (auto r = current_()) r->checkOut(exit, pending);
  }
  std::expected<void, Error> storePendingBeaconEvent(
      const QLPendingBeaconCheckIn& pending) override {
    if (auto r = current_()) return r->storePendingBeaconEvent(pending);
    return notAuthenticated();
  }
  std::vector<std::expected<QLPendingBeaconCheckIn, Error>> storedPendingBeaconEvents() override {
    if (auto r = current_()) return r->storedPendingBeaconEvents();
    return {};
  }
  void postBeaconCheckIn(const QLPendingBeaconCheckIn& pending) override {
    if (auto r = current_()) r->postBeaconCheckIn(pending);
  }
  void checkOut(const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending) override {
    if (auto r = current_()) r->checkOut(lost, pending);
  }

 private:
  static std::unexpected<Error> notAuthenticated() {
    return std::unexpected(Error{QLZantheEngine::kErrorDomain, 0, "not authenticated"});
  }
  std::function<std::shared_ptr<QLTriggerCheckInRecorder>()> current_;
};

// The event API client's store of envelopes; it keeps the store alive for deliveries that finish
// after the engine has gone.
class OwningEnvelopeStore final : public EnvelopeStore {
 public:
  explicit OwningEnvelopeStore(std::shared_ptr<DataController> store)
      : store_(std::move(store)), envelopes_(*store_) {}
  void insert(std::shared_ptr<const Envelope> envelope, Completion completion) override {
    envelopes_.insert(std::move(envelope), std::move(completion));
  }
  void remove(std::shared_ptr<const Envelope> envelope, Completion completion) override {
    envelopes_.remove(std::move(envelope), std::move(completion));
  }

 private:
  const std::shared_ptr<DataController> store_;
  DataControllerEnvelopeStore envelopes_;
};

// Hands answers to the provider only while the engine lives: an answer that arrives after the
// engine has gone would reach a provider whose collaborators have gone with it.
template <class Life>
class LifeBoundDownloader final : public QLPRulesDownloader {
 public:
  LifeBoundDownloader(std::shared_ptr<QLPRulesDownloader> inner, std::weak_ptr<Life> life)
      : inner_(std::move(inner)), life_(std::move(life)) {}

  void downloadRules(
      const QLCredentials& credentials, std::optional<Location> location,
      std::function<void(std::expected<QLRulesResponse, Error>)> completion) override {
    inner_->downloadRules(credentials, std::move(location),
                          [life = life_, completion = std::move(completion)](auto answer) {
                            const auto locked = life.lock();
                            if (!locked) return;
                            std::lock_guard lock(locked->mutex);
                            if (locked->alive && completion) completion(std::move(answer));
                          });
  }

 private:
  const std::shared_ptr<QLPRulesDownloader> inner_;
  const std::weak_ptr<Life> life_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Making the engine

QLZantheEngine::QLZantheEngine(Environment environment) : state_(std::make_unique<State>()) {
  state_->environment = std::move(environment);
}

QLZantheEngine::~QLZantheEngine() {
  auto& s = *state_;
  {
    std::lock_guard lock(s.life->mutex);
    s.life->alive = false;
  }
  if (s.sessionManager && s.authenticationStateObservation) {
    s.sessionManager->removeBlockKVObservation(s.authenticationStateObservation);
  }
  if (s.ruleSetProvider && s.sourceRuleSetObservation) {
    s.ruleSetProvider->ruleSet().removeBlockKVObservation(s.sourceRuleSetObservation);
  }
  if (s.beaconSensor && s.beaconObservation) {
    s.beaconSensor->monitoredBeaconRanges().removeBlockKVObservation(s.beaconObservation);
  }
  if (s.proxyDelegate && s.locationServicesObservation) {
    s.proxyDelegate->authorizationStatus().removeBlockKVObservation(s.locationServicesObservation);
  }
  if (s.positionSensor && s.locationObservation) {
    s.positionSensor->location().removeBlockKVObservation(s.locationObservation);
  }
  if (s.nativeFenceTracker && s.nativeFencesObservation) {
    s.nativeFenceTracker->monitoredFences().removeBlockKVObservation(s.nativeFencesObservation);
    s.nativeFenceTracker->monitoredFencesAwaitingCheckOut().removeBlockKVObservation(
        s.nativeAwaitingObservation);
  }
  if (s.regionMonitoringSensor && s.regionAwaitingHitsObservation) {
    s.regionMonitoringSensor->hittingFencesAwaitingCheckOut().removeBlockKVObservation(
        s.regionAwaitingHitsObservation);
    s.regionMonitoringSensor->deviceExitDetected().removeBlockKVObservation(
        s.deviceExitObservation);
  }
  if (s.ruleSetProvider) s.ruleSetProvider->stopObservingAuthenticationState();
  if (s.schedule) {
    s.schedule->setEnabled(false);
    s.schedule->cancelAllTasks();
  }
  if (s.signalGraph) {
    s.signalGraph->setIsEnabled(false);
    // Work queued on the graph's queue holds the graph; it runs before the graph's collaborators
    // (the rule set provider among them) go, so the graph is let go here, not there.
    if (const auto& queue = s.signalGraph->queue()) queue->sync([] {});
  }
  if (auto paginator = pagination()) paginator->setEnabled(false);
  // Work the engine queued on the store finishes before the engine's collaborators go.
  if (s.store) s.store->persistentContainer()->queue()->sync([] {});
}

bool QLZantheEngine::localNotificationsEnabledIn(const nlohmann::json& hostInfo) {
  if (!hostInfo.is_object()) return true;
  const auto found = hostInfo.find(kLocalNotificationEnabledKey);
  return found == hostInfo.end() || !found->is_boolean() || found->get<bool>();
}

bool QLZantheEngine::hasBackgroundLocationModeIn(const nlohmann::json& hostInfo) {
  if (!hostInfo.is_object()) return false;
  const auto modes = hostInfo.find(kBackgroundModesKey);
  if (modes == hostInfo.end() || !modes->is_array()) return false;
  return std::ranges::any_of(*modes, [](const nlohmann::json& mode) {
    return mode.is_string() && mode.get<std::string>() == kBackgroundModeLocation;
  });
}

QLZantheEngine::Environment QLZantheEngine::defaultEnvironment() {
  Environment environment;
  environment.dataDirectory = defaultDataDirectory();
  return environment;
}

std::expected<std::shared_ptr<QLZantheEngine>, Error> QLZantheEngine::create(
    Environment environment) {
  std::shared_ptr<QLZantheEngine> engine(new QLZantheEngine(std::move(environment)));
  std::expected<void, Error> configured;
  QLDispatchZantheQueue([&] { configured = engine->configureEngine(); });
  if (!configured) return std::unexpected(configured.error());
  return engine;
}

namespace {
struct InstanceSlot {
  std::mutex mutex;
  std::optional<QLZantheEngine::Environment> environment;
  std::shared_ptr<QLZantheEngine> engine;
};
InstanceSlot& instanceSlot() {
  // Never destroyed: tasks still queued at exit may reach the engine.
  static auto* slot = new InstanceSlot;
  return *slot;
}
}  // namespace

std::shared_ptr<QLZantheEngine> QLZantheEngine::sharedInstance() {
  auto& slot = instanceSlot();
  std::lock_guard lock(slot.mutex);
  if (!slot.engine) {
    auto environment = slot.environment.value_or(defaultEnvironment());
    if (environment.dataDirectory.empty()) environment.dataDirectory = defaultDataDirectory();
    if (!environment.secretStore) environment.secretStore = secretStoreIn(environment.dataDirectory);
    // The installation reference is read through the process-wide store: the process's engine
    // keeps it with its other secrets.
    SecretStore::setShared(environment.secretStore);
    auto made = create(std::move(environment));
    if (!made) throw std::runtime_error("QLZantheEngine: " + made.error().localizedDescription);
    slot.engine = std::move(*made);
  }
  return slot.engine;
}

QLZantheEngine& QLZantheEngine::instance() {
  return *sharedInstance();
}

bool QLZantheEngine::installEnvironment(Environment environment) {
  auto& slot = instanceSlot();
  std::lock_guard lock(slot.mutex);
  if (slot.engine) {
    ScopedLogger(kLogScope)
        .warn("The engine's environment was not set: the engine was made by the first instance() "
              "and keeps the environment it was made with");
    return false;
  }
  slot.environment = std::move(environment);
  return true;
}

std::expected<void, Error> QLZantheEngine::configureEngine() {
  auto& s = *state_;
  auto& env = s.environment;
  if (env.dataDirectory.empty()) env.dataDirectory = defaultDataDirectory();
  if (auto made = makePrivateFolder(env.dataDirectory); !made) return made;
  if (!env.mainQueue) env.mainQueue = MainQueue::shared();
  if (!env.clock) env.clock = std::shared_ptr<const Clock>(&Clock::system(), [](const Clock*) {});
  if (!env.timers) {
    env.timers = std::shared_ptr<TimerService>(&TimerService::system(), [](TimerService*) {});
  }
  if (!env.userDefaults) {
    env.userDefaults = std::make_shared<FileUserDefaults>(env.dataDirectory / kUserDefaultsFile);
  }
  if (!env.secretStore) {
    env.secretStore = secretStoreIn(env.dataDirectory);
  }
  if (env.globalConfigurationUrl.empty()) env.globalConfigurationUrl = kDefaultGlobalUrl;
  if (env.hostInfo.is_null() || (env.hostInfo.is_object() && env.hostInfo.empty())) {
    if (const auto info = BundleInfo::current().mainBundleInfo) {
      env.hostInfo = nlohmann::json::parse(info->dump());
    }
  }
  if (!env.locationManager) {
    auto simulator = LocationSimulator::create(*env.timers, env.mainQueue);
    env.locationManager = std::move(simulator);
  }
  fillNoticeDefaults(env, s.logger);
  const Clock& clock = *env.clock;
  TimerService& timers = *env.timers;
  const std::string installRef = ZantheSDKContext::shared()->installRef().toString();
  s.adapters = std::make_unique<State::Adapters>();
  auto& adapters = *s.adapters;
  std::weak_ptr<QLZantheEngine> weak = weak_from_this();

  // Store.
  if (auto made = makePrivateFolder(env.dataDirectory / kStoreFolder); !made) return made;
  s.store = std::make_shared<DataController>(DataController::Options{.clock = &clock});
  keepForTheProcess({s.store, env.clock, env.timers});
  auto container = PersistentContainer::load(DataController::kContainerName,
                                             storeFile(env.dataDirectory / kStoreFolder), clock);
  if (auto error = container->loadError()) return std::unexpected(*error);
  s.store->setPersistentContainer(std::move(container));
  adapters.zoneRecords.store = s.store.get();
  adapters.dispatcher.store = s.store.get();
  adapters.dispatcher.clock = &clock;
  adapters.dispatcher.manager = [weak] {
    auto self = weak.lock();
    if (!self) return std::shared_ptr<TriggerNotificationManager>();
    std::lock_guard lock(self->state_->mutex);
    return self->state_->triggerNotificationManager;
  };

  // Transport and session.
  s.keychain = std::make_shared<Keychain>(env.secretStore);
  s.httpSession = HttpSession::create({.caFile = env.trustAnchorsFile});
  s.serializer = std::make_shared<QLZantheJSONKorvaneConfiguration>(
      QLTransportRulesDownloader::typeRegistry());
  // The product API's address is known only once the global configuration has been read.
  s.unauthenticatedRequestClient = std::make_shared<QLHTTPServerRequestClient>(
      s.serializer, QLHTTPTransportServerAddressImpl(Url::parse("https://localhost/").value()),
      SerialQueue::create("QLZantheSDK Transport"), s.httpSession);
  auto api = std::make_shared<ZantheAPI>(std::make_shared<DefaultHttpClient>(s.httpSession));
  s.productApi = api;
  s.sessionManager = QLSessionManager::create({
      .keychain = s.keychain,
      .addressSource =
          [weak, api](const QLCredentials& credentials,
                      std::function<void(QLSessionManager::AddressResult)> done) {
            auto self = weak.lock();
            if (!self) {
              return done(std::unexpected(Error{kErrorDomain, 0, "engine gone"}));
            }
            const std::string global = self->globalUrl().empty()
                                           ? self->state_->environment.globalConfigurationUrl
                                           : self->globalUrl();
            const auto globalUrl = Url::parse(global);
            if (!globalUrl || !validatedEndpointUrl(*globalUrl)) {
              return done(std::unexpected(insecureEndpointError("The global configuration URL")));
            }
            ZantheSDKContext::shared()->setGlobalUrl(global);
            ZantheAPIs::getZantheAPIUrl(
                credentials.apiKey,
                [weak, done](std::optional<Url> url, std::optional<Error> error) {
                  if (!url) {
                    return done(std::unexpected(
                        error.value_or(Error{kErrorDomain, 0, "no product API URL"})));
                  }
                  if (!validatedEndpointUrl(*url)) {
                    return done(std::unexpected(insecureEndpointError("The product API URL")));
                  }
                  QLHTTPTransportServerAddressImpl address(*url);
                  if (auto again = weak.lock()) again->setEndpointAddress(address);
                  done(address);
                },
                api, QLZantheQueue());
          },
      .mainQueue = env.mainQueue,
      .engineQueue = QLZantheQueue(),
      .installationID = installRef,
  });
  s.requestClient = std::make_shared<QLSessionRequestClient>(
      std::make_shared<QLPersistentRequestClient>(s.unauthenticatedRequestClient),
      s.sessionManager);
  s.sessionManager->setRequestClient(s.requestClient);
  adapters.session.manager = s.sessionManager;

  // Rules source.
  s.rulesDownloader = std::make_shared<LifeBoundDownloader<State::Life>>(
      env.rulesDownloader
          ? env.rulesDownloader
          : std::make_shared<QLTransportRulesDownloader>(s.requestClient, installRef),
      s.life);
  s.ruleSetSerializer = std::make_unique<QLNotationRuleSetSerializer>();
  if (auto made = makePrivateFolder(env.dataDirectory / QLRulesPersister::kDirectoryName); !made) {
    return made;
  }
  s.rulesPersister = std::make_unique<QLRulesPersister>(
      env.dataDirectory / QLRulesPersister::kDirectoryName, *s.ruleSetSerializer);
  s.schedule = QLTaskSchedule::create(QLZantheQueue(), env.mainQueue, timers, clock);

  // The device: the platform's sensors, and the bridge (installed as the location manager's
  // delegate) that routes the platform's callbacks to them. The engine keeps the device for its
  // whole life, since the location manager holds the bridge weakly.
  // The battery sensor polls on the sensors queue, and only while the rules need its level.
  auto batterySensor = std::make_shared<QLUIKitBatterySensor>(
      env.battery ? env.battery : Battery::shared(), timers, QLSensorsQueue::sharedQueue(),
      [installRef] { return installRef; });
  s.hostDevice = QLHostiOSDevice::create(env.locationManager,
                                         {.mainQueue = env.mainQueue,
                                          .timers = timers,
                                          .installRef = [installRef] { return installRef; },
                                          .battery = batterySensor,
                                          .accelerometer = nullptr});
  s.locationSensor = s.hostDevice->coreLocationSensor();
  s.regionMonitoringSensor = s.hostDevice->coreLocationRegionSensor();
  s.beaconSensor = s.hostDevice->coreLocationBeaconSensor();
  s.headingSensor = s.hostDevice->coreLocationHeadingSensor();
  s.batterySensor = s.hostDevice->uiKitBatterySensor();
  s.proxyDelegate = s.hostDevice->proxyDelegate();
  // A remote device replaces the platform's positions and region hits; the platform's location
  // sensor still takes the requirements (the poller's, the signal graph's, keep-alive), which a
  // remote host has no use for.
  auto chosen = deviceForEnvironment(env, s.hostDevice, *s.logger);
  if (!chosen) return std::unexpected(chosen.error());
  s.device = std::move(*chosen);
  s.remoteDevice = std::dynamic_pointer_cast<QLRemoteiOSDevice>(s.device);
  s.positionSensor = s.device->locationSensor();
  s.locationPoller = std::make_unique<QLLocationPoller>(
      s.locationSensor, QLLocationPoller::Settings{}, timers, QLZantheQueue());
  adapters.locationSource.sensor = s.positionSensor;

  s.ruleSetProvider = QLZantheAPIRuleSetProvider::create(
      *s.rulesDownloader, adapters.session, *s.rulesPersister, s.schedule, adapters.locationSource,
      adapters.rulesTelemetry, installRef);

  // Check-in recording and check-outs.
  auto sessionRecorder = std::make_shared<SessionCheckInRecorder>([weak]() {
    auto self = weak.lock();
    if (!self) return std::shared_ptr<QLTriggerCheckInRecorder>();
    std::lock_guard lock(self->state_->mutex);
    return self->state_->triggerRecorder;
  });
  s.checkInRecorder = sessionRecorder;
  s.beaconCheckInRecorder = sessionRecorder;
  auto sharedClock = env.clock;
  auto currentFix = [sensor = std::weak_ptr(s.positionSensor)]() -> std::optional<Location> {
    auto locked = sensor.lock();
    return locked ? locked->location().get() : std::nullopt;
  };
  // Each check-out goes to telemetry too, with the platform's last heading (there is one only
  // while somebody, such as the host, has the heading sensor running).
  const auto checkOutReporter = std::make_shared<QLTelemetryCheckOutReporter>();
  auto currentHeading = [sensor = std::weak_ptr(s.headingSensor)] {
    auto locked = sensor.lock();
    return locked ? locked->heading().get() : std::nullopt;
  };
  s.fenceCheckOutManager = std::make_shared<QLRuleFenceCheckOutManager>(
      s.checkInRecorder, sharedClock,
      QLRuleFenceCheckOutManager::Settings{
          .triggerEngine = [] { return rawValue(ZantheSDKContext::shared()->triggerEngine()); },
          .currentLocation = currentFix,
          .currentHeading = currentHeading,
          .installRef = installRef,
          .reporter = checkOutReporter,
      });
  s.beaconCheckOutManager = std::make_shared<QLBeaconCheckOutManager>(
      s.beaconCheckInRecorder, s.beaconSensor, sharedClock,
      QLBeaconCheckOutManager::Settings{.currentLocation = currentFix,
                                        .currentHeading = currentHeading,
                                        .installRef = installRef,
                                        .reporter = checkOutReporter});

  // Trackers. Exclusion reads the state of the rule set in force. Each holds requirements on the
  // sensors it needs while it is enabled.
  auto isExcluded = [weak](const QLPSpatialObject& object) {
    auto self = weak.lock();
    if (!self) return false;
    auto evaluator = self->state_->rulesEvaluator;
    auto state = evaluator ? evaluator->ruleSetState() : nullptr;
    return state && state->isSpatialObjectExcluded(object);
  };
  s.fenceTracker = std::make_shared<QLRuleFenceTracker>(
      s.fenceCheckOutManager,
      QLRuleFenceTracker::Settings{
          .isExcluded = isExcluded,
          .mayRefresh =
              [weak] {
                auto self = weak.lock();
                if (!self) return false;
                const auto& background =
                    self->state_->environment.isBackgroundLocationUpdateEnabled;
                return ZantheSDKContext::shared()->applicationState() ==
                           SDKApplicationState::foreground ||
                       (background && background());
              },
          .queue = QLZantheQueue(),
          .locationSensorAccess = s.locationSensor,
      });
  s.nativeFenceTracker = std::make_shared<QLNativeFenceTracker>(
      s.fenceCheckOutManager,
      QLNativeFenceTracker::Settings{.isExcluded = isExcluded,
                                     .queue = QLZantheQueue(),
                                     .regionMonitoringSensorAccess = s.regionMonitoringSensor,
                                     .locationSensorAccess = s.locationSensor});
  s.beaconTracker = std::make_shared<QLBeaconTracker>(
      s.beaconSensor, QLBeaconTracker::Settings{.isExcluded = isExcluded,
                                                .queue = QLZantheQueue(),
                                                .locationSensorAccess = s.locationSensor,
                                                .beaconSensorAccess = s.beaconSensor});

  // Rule evaluation.
  s.dateCriterionProvider = QLDateCriterionProvider::create(s.schedule, QLCalendar::utc());
  s.ruleSetTemporalStateController = QLRuleSetTemporalStateController::create(s.schedule);
  adapters.evaluatorEngine.rulesForZone = [weak](const std::string& zoneId) {
    auto self = weak.lock();
    if (!self) return QLRuleSet::Rules{};
    std::lock_guard lock(self->state_->mutex);
    const auto found = self->state_->rulesByZone.find(zoneKey(zoneId));
    return found == self->state_->rulesByZone.end() ? QLRuleSet::Rules{} : found->second;
  };
  s.rulesEvaluator = std::make_shared<QLRuleEvaluator>(
      adapters.evaluatorEngine, adapters.zoneRecords, adapters.dispatcher, clock);
  refreshDependencyProviderForRulesEvaluator();
  // The location sensor runs for the signal graph; the heading and battery sensors only while a
  // rule's filters need their values.
  s.requisitionController =
      std::make_shared<QLRequisitionController>(QLRequisitionController::Requisitionables{
          {QLCriterionKeyHeading, accessOf(s.headingSensor)},
          {QLCriterionKeyBatteryLevel, accessOf(s.batterySensor)}});
  // What the rules' actions reach when they fire: check-ins become stored and posted events,
  // pending check-outs and the host's delegate calls.
  s.actionEnvironment = std::make_shared<QLActionEnvironment>(QLActionEnvironment{
      .checkInRecorder = s.checkInRecorder,
      .beaconCheckInRecorder = s.beaconCheckInRecorder,
      .fenceCheckOutManager = s.fenceCheckOutManager,
      .beaconCheckOutManager = s.beaconCheckOutManager,
      .locationDelegate =
          [weak] {
            auto self = weak.lock();
            return self ? self->locationDelegate() : nullptr;
          },
      .mainQueue = env.mainQueue,
      .currentLocation = currentFix,
      .clock = sharedClock,
      .notices = env.userNotices,
      .urlOpener = env.urlOpener,
      .isLocalNotificationEnabled = env.isLocalNotificationEnabled,
      .displayName = hostText(env.hostInfo, kDisplayNameKey),
  });
  s.rulesEvaluator->setActionEnvironment(s.actionEnvironment);
  s.fenceCheckOutManager->setActionEnvironment(s.actionEnvironment);
  s.beaconCheckOutManager->setActionEnvironment(s.actionEnvironment);

  // The newer layer's pipeline. Its paginator is made at authentication (startPagination).
  SignalGraph::Environment graphEnvironment;
  graphEnvironment.timing.platformClock = &clock;
  graphEnvironment.timing.dateGenerator = [sharedClock] { return sharedClock->now(); };
  graphEnvironment.isBackgroundLocationUpdateEnabled = [weak] {
    auto self = weak.lock();
    const auto& f = self ? self->state_->environment.isBackgroundLocationUpdateEnabled : nullptr;
    return f && f();
  };
  graphEnvironment.paginatorSyncRequested = [weak](const std::map<std::string, std::string>& data) {
    auto self = weak.lock();
    if (auto p = self ? self->pagination() : nullptr) p->syncRequested(data);
  };
  graphEnvironment.locationSensorServices.authorizationStatus =
      [manager = std::weak_ptr(env.locationManager)] {
        auto m = manager.lock();
        return m ? m->authorizationStatus() : AuthorizationStatus::notDetermined;
      };
  s.signalGraph = SignalGraph::create(s.fenceTracker, s.fenceCheckOutManager, s.locationSensor,
                                      s.beaconSensor, s.ruleSetProvider, graphEnvironment);

  // Observations.
  s.authenticationStateObservation = s.sessionManager->addObserverForKeyPath(
      QLPSessionManager::kAuthenticationStateKey, false,
      [weak](QLKVObservable&, const std::string&, const QLKVValue& oldValue,
             const QLKVValue& newValue) {
        auto self = weak.lock();
        if (!self) return;
        const std::int64_t was = asState(oldValue);
        const std::int64_t is = asState(newValue);
        // The provider hears the change where it happened; the engine reconfigures on its queue.
        self->state_->adapters->session.state.set(is);
        QLBeginDispatchZantheQueue([weak, was, is] {
          if (auto again = weak.lock()) again->authenticationStateDidChange(was, is);
        });
      });
  s.sourceRuleSetObservation = s.ruleSetProvider->ruleSet().addObserver(
      false, [weak](const auto&, const std::shared_ptr<const QLPRuleSet>& ruleSet) {
        auto typed = std::static_pointer_cast<const QLRuleSet>(ruleSet);
        QLBeginDispatchZantheQueue([weak, typed] {
          if (auto self = weak.lock()) {
            self->deviceConfigurationDidChange();
            self->ruleSetDidChange(typed);
          }
        });
      });
  s.beaconObservation =
      s.beaconSensor->monitoredBeaconRanges().addObserver(false, [weak](const auto&, const auto&) {
        QLBeginDispatchZantheQueue([weak] {
          if (auto self = weak.lock()) self->refreshRequiresUserInterventionForBluetooth();
        });
      });
  s.locationServicesObservation =
      s.proxyDelegate->authorizationStatus().addObserver(false, [weak](const auto&, const auto&) {
        QLBeginDispatchZantheQueue([weak] {
          if (auto self = weak.lock()) self->authorizationStatusDidChange();
        });
      });
  s.locationObservation = s.positionSensor->location().addObserver(
      false, [weak](const auto&, const std::optional<Location>& fix) {
        if (!fix) return;
        QLBeginDispatchZantheQueue([weak, fix = *fix] {
          if (auto self = weak.lock()) self->locationDidUpdate(fix);
        });
      });
  // The native tracker chooses the fences; the region monitoring sensor draws their regions. The
  // sensor's word that the device left a fence awaiting its check-out is the check-out's cue, and
  // leaving the device's own regions is the cue to choose the fences again around the new fix.
  std::weak_ptr<QLPRegionMonitoringSensor> remoteRegions;
  if (s.remoteDevice) remoteRegions = s.remoteDevice->regionMonitoringSensor();
  s.nativeFencesObservation = s.nativeFenceTracker->monitoredFences().addObserver(
      false, [sensor = std::weak_ptr(s.regionMonitoringSensor), remoteRegions](const auto&,
                                                                               const auto& fences) {
        if (auto locked = sensor.lock()) locked->setMonitoredFences(fences);
        if (auto remote = remoteRegions.lock()) remote->setMonitoredFences(fences);
      });
  s.nativeAwaitingObservation = s.nativeFenceTracker->monitoredFencesAwaitingCheckOut().addObserver(
      false, [sensor = std::weak_ptr(s.regionMonitoringSensor)](const auto&, const auto& fences) {
        if (auto locked = sensor.lock()) locked->setMonitoredFencesAwaitingCheckOut(fences);
      });
  s.regionAwaitingHitsObservation =
      s.regionMonitoringSensor->hittingFencesAwaitingCheckOut().addObserver(
          false, [weak](const QLCoreLocationRegionMonitoringSensor::Fences& was,
                        const QLCoreLocationRegionMonitoringSensor::Fences& is) {
            std::vector<std::shared_ptr<const QLFence>> left;
            for (const auto& fence : was) {
              if (fence && !QLCoreLocationRegionMonitoringSensor::isFenceInSet(*fence, is)) {
                left.push_back(fence);
              }
            }
            if (left.empty()) return;
            QLBeginDispatchZantheQueue([weak, left = std::move(left)] {
              if (auto self = weak.lock()) {
                self->state_->fenceCheckOutManager->hittingFencesAwaitingCheckOut(left);
              }
            });
          });
  s.deviceExitObservation =
      s.regionMonitoringSensor->deviceExitDetected().addObserver(false, [weak](bool was, bool is) {
        if (was || !is) return;
        QLBeginDispatchZantheQueue([weak] {
          if (auto self = weak.lock()) self->state_->nativeFenceTracker->refreshMonitoredFences();
        });
      });
  // Each connection to the remote sensor host (the first, and each after a loss) hears again
  // which sensors to run and the fences to place its fixes around.
  if (s.remoteDevice) {
    s.remoteDevice->link()->setConnectedHandler([weak](QLRemoteSensorDataService& service) {
      auto self = weak.lock();
      if (!self) return;
      const auto& remote = self->state_->remoteDevice->remoteSensors();
      service.sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*remote.location, true));
      service.sendJsonObject(QLRemoteSensorMakeMessage_SetTargetAccuracy(
          *remote.location, self->state_->locationSensor->targetAccuracy()));
      service.sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*remote.regionMonitoring, true));
      remote.location->startSensor(service, polygonalFencesOf(self->zoneInfos()));
    });
  }
  s.ruleSetProvider->startObservingAuthenticationState();
  {
    std::lock_guard lock(s.mutex);
    s.enabled = true;
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Observations

void QLZantheEngine::authenticationStateDidChange(std::int64_t was, std::int64_t is) {
  auto& s = *state_;
  std::weak_ptr<QLZantheEngine> weak = weak_from_this();
  s.environment.mainQueue->async([weak] {
    if (auto self = weak.lock()) self->state_->authenticationStateChanging.set(true);
  });
  const bool background =
      ZantheSDKContext::shared()->applicationState() == SDKApplicationState::background;
  refreshKeepAliveLocationRequirement(background);
  const bool wasAuthenticated = was == QLAuthenticationStateAuthenticated;
  const bool isAuthenticated = is == QLAuthenticationStateAuthenticated;
  if (wasAuthenticated != isAuthenticated) {
    s.signalGraph->setIsEnabled(isAuthenticated);
    s.rulesEvaluator->setEnabled(isAuthenticated);
    s.requisitionController->setEnabled(isAuthenticated && enabled());
    QLRefreshRequirement(*s.fenceTracker, s.fenceTrackerRequirement, isAuthenticated);
    s.beaconCheckOutManager->setEnabled(isAuthenticated);
    // The beacon tracker holds the beacon sensor while it is required. It lets go after its
    // check-out manager is off, so the detections the stopping sensor drops check nothing out.
    QLRefreshRequirement(*s.beaconTracker, s.beaconTrackerRequirement, isAuthenticated);
    refreshRequiresUserInterventionForLocationServices();
    refreshRequiresUserInterventionForPowerMode();
    refreshNativeFenceTrackerRequirement();
    if (isAuthenticated) {
      auto manager = makeTriggerNotificationManager();
      {
        std::lock_guard lock(s.mutex);
        s.triggerNotificationManager = manager;
        s.triggerRecorder = manager
                                ? std::make_shared<QLTriggerCheckInRecorder>(
                                      manager, *s.store, *s.environment.clock,
                                      QLTriggerCheckInRecorder::Settings{
                                          .currentMetadata =
                                              [weak] {
                                                auto self = weak.lock();
                                                return self ? self->customEventMetaData()
                                                            : std::map<std::string, std::string>{};
                                              }})
                                : nullptr;
      }
      // Notifications stored before (a delivery cut short, another process) go out again.
      if (manager) s.rulesEvaluator->removeStalePersistenceDataAndPostOutstandingNotifications();
      startPagination();
      s.hasAuthenticatedBefore = true;
      if (!background) refreshScheduleEnabled(true);
    } else {
      {
        std::lock_guard lock(s.mutex);
        s.triggerNotificationManager.reset();
        s.triggerRecorder.reset();
      }
      if (auto paginator = pagination()) paginator->setEnabled(false);
      s.schedule->cancelAllTasks();
    }
  }
  s.environment.mainQueue->async([weak, is] {
    auto self = weak.lock();
    if (!self) return;
    self->state_->authenticationState.set(is);
    self->state_->authenticationStateChanging.set(false);
  });
}

std::shared_ptr<Pagination> QLZantheEngine::pagination() const {
  std::lock_guard lock(state_->mutex);
  return state_->pagination;
}

void QLZantheEngine::startPagination() {
  auto& s = *state_;
  const auto productApi = endpointUrl();
  const auto pageUrl = productApi ? pageUrlFor(*productApi) : std::nullopt;
  if (!pageUrl || !validatedEndpointUrl(*pageUrl)) {
    s.logger->warn("No usable product API URL: zone pages are not downloaded");
    return;
  }
  PaginationEnvironment environment = PaginationEnvironment::system();
  environment.api = s.productApi;
  environment.clock = s.environment.clock.get();
  environment.scheduler = std::make_shared<DefaultScheduler>(
      DispatchTimerContext{s.environment.timers.get(), environment.queue, environment.queue});
  environment.requestSources.clock = s.environment.clock.get();
  environment.requestSources.customEventMetaData = [weak = weak_from_this()] {
    auto self = weak.lock();
    return self ? self->customEventMetaData() : std::map<std::string, std::string>{};
  };
  environment.requestSources = telemetryPageRequestSources(std::move(environment.requestSources));
  auto pagination = Pagination::create(*pageUrl, std::move(environment));
  std::shared_ptr<Pagination> previous;
  {
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.pagination, pagination);
  }
  if (previous) previous->setEnabled(false);
  pagination->setEnabled(true);
  if (const auto fix = s.positionSensor->location().get()) pagination->setLocation(*fix);
}

std::shared_ptr<TriggerNotificationManager> QLZantheEngine::makeTriggerNotificationManager() {
  auto& s = *state_;
  const auto endpoint = ZantheSDKContext::shared()->notificationUrl();
  if (!endpoint) {
    s.logger->warn("No notification URL: check-ins are not posted");
    return nullptr;
  }
  ObjcVeltrixAPITriggers client(
      *endpoint, VeltrixAPIEnvironment{
                     .session = s.httpSession,
                     .dataController = std::make_shared<OwningEnvelopeStore>(s.store),
                     .timers = s.environment.timers.get(),
                     .mainQueue = s.environment.mainQueue,
                 });
  return std::make_shared<TriggerNotificationManager>(
      std::make_shared<VeltrixNotificationPoster>(client.client()), *s.store, *s.environment.clock);
}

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

void QLZantheEngine::authorizationStatusDidChange() {
  auto& s = *state_;
  if (hasBackgroundLocationModeIn(s.environment.hostInfo)) {
    const auto& enabled = s.environment.isBackgroundLocationUpdateEnabled;
    const bool allowed = enabled && enabled();
    s.environment.mainQueue->async([manager = s.environment.locationManager, allowed] {
      manager->setAllowsBackgroundLocationUpdates(allowed);
    });
  } else {
    std::cout << kBackgroundModeWarning << std::endl;
  }
  refreshRequiresUserInterventionForLocationServices();
}

void QLZantheEngine::locationDidUpdate(const Location& fix) {
  auto& s = *state_;
  if (authenticationState() != QLAuthenticationStateAuthenticated &&
      s.adapters->session.state.get() != QLAuthenticationStateAuthenticated) {
    return;
  }
  s.fenceCheckOutManager->locationUpdated(fix);
  s.beaconCheckOutManager->locationUpdated(fix);
  s.fenceTracker->locationUpdated(fix);
  if (ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native) {
    s.nativeFenceTracker->locationUpdated(fix);
  }
  s.beaconTracker->locationUpdated(fix);
  if (auto paginator = pagination()) paginator->setLocation(fix);
  s.regionMonitoringSensor->locationUpdated(fix);
  s.rulesEvaluator->locationDidChange();
}

// ---------------------------------------------------------------------------------------------
// Operations

const QLZantheEngine::Environment& QLZantheEngine::environment() const {
  return state_->environment;
}

void QLZantheEngine::start() {
  setEnabled(true);
}
void QLZantheEngine::stop() {
  setEnabled(false);
}

void QLZantheEngine::setEnabled(bool enabled) {
  auto& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (s.enabled == enabled) return;
    s.enabled = enabled;
  }
  QLDispatchZantheQueue([&] {
    if (enabled) {
      s.ruleSetProvider->startObservingAuthenticationState();
    } else {
      s.ruleSetProvider->stopObservingAuthenticationState();
      s.schedule->setEnabled(false);
    }
    s.requisitionController->setEnabled(enabled && authenticationState() ==
                                                       QLAuthenticationStateAuthenticated);
  });
}

bool QLZantheEngine::enabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->enabled;
}

void QLZantheEngine::authenticateWithCredentials(const QLCredentials& credentials) {
  QLBeginDispatchZantheQueue([weak = weak_from_this(), credentials] {
    if (auto self = weak.lock())
      self->state_->sessionManager->authenticateWithCredentials(credentials);
  });
}

void QLZantheEngine::logOut() {
  QLBeginDispatchZantheQueue([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->state_->sessionManager->logOut();
    self->cleanupRegions();
  });
}

void QLZantheEngine::logOutWithError(const Error& error) {
  QLBeginDispatchZantheQueue([weak = weak_from_this(), error] {
    auto self = weak.lock();
    if (!self) return;
    self->state_->sessionManager->logOutWithError(error);
    self->cleanupRegions();
  });
}

void QLZantheEngine::cleanupRegions() {
  auto& s = *state_;
  s.regionMonitoringSensor->setEnabled(false);
  s.environment.mainQueue->async([manager = s.environment.locationManager] {
    for (const auto& region : manager->monitoredRegions()) {
      if (QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(region) ||
          std::holds_alternative<BeaconRegion>(region)) {
        manager->stopMonitoringForRegion(region);
      }
    }
  });
}

std::optional<QLCredentials> QLZantheEngine::credentials() const {
  return state_->sessionManager->credentials();
}

std::int64_t QLZantheEngine::authenticationState() const {
  return state_->sessionManager->authenticationState();
}

QLObservableProperty<std::int64_t>& QLZantheEngine::authenticationStateProperty() {
  return state_->authenticationState;
}

QLObservableProperty<bool>& QLZantheEngine::authenticationStateChanging() {
  return state_->authenticationStateChanging;
}

void QLZantheEngine::setGlobalUrl(std::string url) {
  std::lock_guard lock(state_->mutex);
  state_->globalUrl = std::move(url);
}

std::string QLZantheEngine::globalUrl() const {
  std::lock_guard lock(state_->mutex);
  return state_->globalUrl;
}

void QLZantheEngine::setEndpointAddress(const QLHTTPTransportServerAddressImpl& address) {
  state_->unauthenticatedRequestClient->setEndpointAddress(address);
}

std::optional<QLHTTPTransportServerAddressImpl> QLZantheEngine::endpointAddress() const {
  return state_->unauthenticatedRequestClient->endpointAddress();
}

std::optional<Url> QLZantheEngine::endpointUrl() const {
  return state_->unauthenticatedRequestClient->endpointAddress().url();
}

std::optional<Location> QLZantheEngine::pollCurrentLocationToAccuracy(double accuracy) {
  return state_->locationPoller->pollCurrentLocationToAccuracy(accuracy);
}

QLPLocationPoller::PollToken QLZantheEngine::beginPollCurrentLocationToAccuracy(
    double accuracy, std::function<void(const Location&)> handler) {
  return state_->locationPoller->beginPollCurrentLocationToAccuracy(accuracy, std::move(handler));
}

void QLZantheEngine::cancelPoll(PollToken token) {
  state_->locationPoller->cancelPoll(token);
}

void QLZantheEngine::setZantheDelegate(std::shared_ptr<QLPLocationDelegate> locationDelegate,
                                       std::shared_ptr<QLPSessionDelegate> sessionDelegate) {
  setLocationDelegate(std::move(locationDelegate));
  setSessionDelegate(std::move(sessionDelegate));
}

void QLZantheEngine::setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) {
  std::lock_guard lock(state_->mutex);
  state_->locationDelegate = std::move(delegate);
}

std::shared_ptr<QLPLocationDelegate> QLZantheEngine::locationDelegate() const {
  std::lock_guard lock(state_->mutex);
  return state_->locationDelegate;
}

void QLZantheEngine::setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) {
  {
    std::lock_guard lock(state_->mutex);
    state_->sessionDelegate = delegate;
  }
  state_->sessionManager->setDelegate(delegate);
}

std::shared_ptr<QLPSessionDelegate> QLZantheEngine::sessionDelegate() const {
  std::lock_guard lock(state_->mutex);
  return state_->sessionDelegate;
}

void QLZantheEngine::setCustomEventMetaData(std::map<std::string, std::string> metaData) {
  std::lock_guard lock(state_->mutex);
  state_->customEventMetaData = std::move(metaData);
}

std::map<std::string, std::string> QLZantheEngine::customEventMetaData() const {
  std::lock_guard lock(state_->mutex);
  return state_->customEventMetaData;
}

std::shared_ptr<const QLRuleSet> QLZantheEngine::ruleSetForZone(const std::string& zoneId) const {
  std::lock_guard lock(state_->mutex);
  return state_->rulesByZone.contains(zoneKey(zoneId)) ? state_->rulesByZoneSet : nullptr;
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

std::set<QLZoneInfo> QLZantheEngine::zoneInfos() const {
  return zoneInfosOf(state_->ruleSetProvider->currentRuleSet());
}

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
      s.environment.mainQueue->async([manager = s.environment.locationManager, authenticated] {
        if (authenticated) manager->startUpdatingLocation();
      });
    }
  });
}

bool QLZantheEngine::isTriggerEngineHybrid() const {
  return deviceConfiguration().triggerEngine.value_or("") ==
         ZantheSDKConstants::triggerEngineHybrid();
}

bool QLZantheEngine::appHasImplementedAppRestart() const {
  return state_->environment.appHasImplementedAppRestart;
}

void QLZantheEngine::enablementOfRules(const Rules& rules, bool enabled) {
  if (!enabled) return;
  QLBeginDispatchZantheQueue([weak = weak_from_this(), rules] {
    if (auto self = weak.lock()) self->state_->rulesEvaluator->evaluateRules(rules);
  });
}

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
    if (s.keepNativeFenceTrackerRequirement) return;
    // The sensor starts over the fences chosen so far; the tracker requires it.
    s.regionMonitoringSensor->setMonitoredFences(s.nativeFenceTracker->monitoredFences().get());
    QLRefreshRequirement(*s.nativeFenceTracker, s.keepNativeFenceTrackerRequirement, true);
  });
}

void QLZantheEngine::stopNativeFenceTrackerRequirement() {
  onEngineQueue([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    auto& s = *self->state_;
    QLRefreshRequirement(*s.nativeFenceTracker, s.keepNativeFenceTrackerRequirement, false);
  });
}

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
      }));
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

// ---------------------------------------------------------------------------------------------
// User intervention

void QLZantheEngine::refreshRequiresUserInterventionForLocationServices() {
  auto& s = *state_;
  const AuthorizationStatus status = s.environment.locationManager->authorizationStatus();
  const bool required =
      status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted;
  const std::optional<bool> before =
      std::exchange(s.requiresLocationServicesIntervention, required);
  if (before.value_or(false) == required) return;
  using M = QLPLocationDelegate::Method;
  tellLocationDelegate(
      required ? M::didStartRequiringUserInterventionForLocationServicesAuthorizationStatus
               : M::didStopRequiringUserInterventionForLocationServicesAuthorizationStatus,
      [required, status](QLPLocationDelegate& d) {
        if (required) {
          d.didStartRequiringUserInterventionForLocationServicesAuthorizationStatus(status);
        } else {
          d.didStopRequiringUserInterventionForLocationServicesAuthorizationStatus(status);
        }
      });
}

void QLZantheEngine::refreshRequiresUserInterventionForBluetooth() {
  // The Linux platform has no Bluetooth switch the user could have turned off, so beacon
  // monitoring never needs the user's intervention here.
}

void QLZantheEngine::refreshRequiresUserInterventionForPowerMode() {
  auto& s = *state_;
  const auto& lowPower = s.environment.isLowPowerModeEnabled;
  const bool required = lowPower && lowPower();
  const std::optional<bool> before = std::exchange(s.requiresPowerModeIntervention, required);
  if (before.value_or(false) == required) return;
  using M = QLPLocationDelegate::Method;
  tellLocationDelegate(required ? M::didStartRequiringUserInterventionForPowerMode
                                : M::didStopRequiringUserInterventionForPowerMode,
                       [required](QLPLocationDelegate& d) {
                         if (required) {
                           d.didStartRequiringUserInterventionForPowerMode();
                         } else {
                           d.didStopRequiringUserInterventionForPowerMode();
                         }
                       });
}

void QLZantheEngine::didChangePowerMode() {
  QLBeginDispatchZantheQueue([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refreshRequiresUserInterventionForPowerMode();
  });
}

void QLZantheEngine::tellLocationDelegate(QLPLocationDelegate::Method method,
                                          std::function<void(QLPLocationDelegate&)> message) {
  auto delegate = locationDelegate();
  if (!delegate || !delegate->respondsTo(method)) return;
  state_->environment.mainQueue->async(
      [delegate, message = std::move(message)] { message(*delegate); });
}

// ---------------------------------------------------------------------------------------------
// Accessors

QLDeviceConfiguration QLZantheEngine::deviceConfiguration() const {
  std::lock_guard lock(state_->mutex);
  return state_->deviceConfiguration;
}

QLObservableProperty<bool>& QLZantheEngine::filteringEnabled() {
  return state_->filteringEnabled;
}

std::shared_ptr<QLZantheAPIRuleSetProvider> QLZantheEngine::ruleSetProvider() const {
  return state_->ruleSetProvider;
}
std::shared_ptr<QLRuleEvaluator> QLZantheEngine::rulesEvaluator() const {
  return state_->rulesEvaluator;
}
std::shared_ptr<QLRuleFenceCheckOutManager> QLZantheEngine::fenceCheckOutManager() const {
  return state_->fenceCheckOutManager;
}
std::shared_ptr<QLBeaconCheckOutManager> QLZantheEngine::beaconCheckOutManager() const {
  return state_->beaconCheckOutManager;
}
std::shared_ptr<QLRuleFenceTracker> QLZantheEngine::fenceTracker() const {
  return state_->fenceTracker;
}
std::shared_ptr<QLNativeFenceTracker> QLZantheEngine::nativeFenceTracker() const {
  return state_->nativeFenceTracker;
}
std::shared_ptr<QLBeaconTracker> QLZantheEngine::beaconTracker() const {
  return state_->beaconTracker;
}
std::shared_ptr<QLRequisitionController> QLZantheEngine::requisitionController() const {
  return state_->requisitionController;
}
std::shared_ptr<TriggerNotificationManager> QLZantheEngine::triggerNotificationManager() const {
  std::lock_guard lock(state_->mutex);
  return state_->triggerNotificationManager;
}
std::shared_ptr<QLTaskSchedule> QLZantheEngine::schedule() const {
  return state_->schedule;
}
std::shared_ptr<SignalGraph> QLZantheEngine::signalGraph() const {
  return state_->signalGraph;
}
std::shared_ptr<QLPSessionManager> QLZantheEngine::sessionManager() const {
  return state_->sessionManager;
}
std::shared_ptr<QLPRequestClient> QLZantheEngine::requestClient() const {
  return state_->requestClient;
}
DataController& QLZantheEngine::dataController() const {
  return *state_->store;
}
QLLocationPoller& QLZantheEngine::locationPoller() const {
  return *state_->locationPoller;
}
std::shared_ptr<QLDevice> QLZantheEngine::device() const {
  return state_->device;
}
std::shared_ptr<QLCoreLocationSensor> QLZantheEngine::locationSensor() const {
  return state_->locationSensor;
}
std::shared_ptr<QLCoreLocationRegionMonitoringSensor> QLZantheEngine::regionMonitoringSensor()
    const {
  return state_->regionMonitoringSensor;
}
std::shared_ptr<QLCoreLocationBeaconSensor> QLZantheEngine::beaconSensor() const {
  return state_->beaconSensor;
}
std::shared_ptr<QLCoreLocationHeadingSensor> QLZantheEngine::headingSensor() const {
  return state_->headingSensor;
}
std::shared_ptr<QLUIKitBatterySensor> QLZantheEngine::batterySensor() const {
  return state_->batterySensor;
}
std::shared_ptr<QLLocationManagerProxyDelegate> QLZantheEngine::proxyDelegate() const {
  return state_->proxyDelegate;
}
const std::shared_ptr<LocationManager>& QLZantheEngine::locationManager() const {
  return state_->environment.locationManager;
}
const std::shared_ptr<Executor>& QLZantheEngine::mainQueue() const {
  return state_->environment.mainQueue;
}

}  // namespace zanthe
