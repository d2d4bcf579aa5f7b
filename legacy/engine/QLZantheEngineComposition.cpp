// The composition: the one place that builds the engine's parts and connects them.
#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

namespace {

constexpr const char* kStoreFolder = "Store";
constexpr const char* kUserDefaultsFile = "UserDefaults.json";
// The built-in global configuration endpoint; a host or test names its own.
constexpr const char* kDefaultGlobalUrl = "https://config.qlzanthe.com/config/";

std::int64_t asState(const QLKVValue& value) {
  if (const auto* v = std::any_cast<std::int64_t>(&value)) return *v;
  return QLAuthenticationStateNotAuthenticated;
}

Error insecureEndpointError(const std::string& what) {
  return Error{QLZantheEngine::kErrorDomain, QLZantheEngine::kInsecureEndpoint,
               what + " must use https (plain http only to this machine)"};
}

// The error of an address the key may not travel to, logged with the address (redacted) and why.
Error refusedEndpoint(ScopedLogger& logger, const std::string& what, const std::string& text,
                      const std::string& apiKey) {
  const auto url = Url::parse(text);
  const auto checked = url ? validatedEndpointUrl(*url) : validatedEndpointUrl(text);
  const std::string address = url ? redactedAddress(*url, apiKey) : "(not a URL)";
  logger.warn(what + " " + address + " was refused: " +
              (checked ? std::string("it is not a usable address") : checked.error().message));
  return insecureEndpointError(what);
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
  std::expected<void, Error> recordCheckIn(const QLPendingCheckIn& pending) override {
    if (auto r = current_()) return r->recordCheckIn(pending);
    return notAuthenticated();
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
  std::expected<void, Error> recordBeaconCheckIn(const QLPendingBeaconCheckIn& pending) override {
    if (auto r = current_()) return r->recordBeaconCheckIn(pending);
    return notAuthenticated();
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

// What each consumer is given here (the steps of the engine's life live in the files named for
// them: QLZantheEngineAuthenticationChange, QLZantheEngineRuleSetHandOver,
// QLZantheEngineForegroundBackground, QLZantheEngineTriggerEngineSwitch,
// QLZantheEngineApplicationLifecycle):
//   session manager          keychain, the address source (global configuration -> product API),
//                            the main and engine queues, the installation reference
//   request client           the persistent client over the plain one, the session manager
//   rules downloader         the host's, else the transport's rule-set request; bound to the life
//   rule set provider        downloader, session state, persister, schedule, the position sensor,
//                            download telemetry, installation reference
//   location poller          the platform location sensor, the engine's timers and queue
//   check-out managers       the session's check-in recorder, clock, trigger engine, position,
//                            the platform heading, installation reference, telemetry reporter,
//                            the action environment; the fence manager also the running
//                            configuration's check-out distance, the beacon manager the beacon
//                            sensor
//   trackers                 their check-out manager (fence, native), the beacon sensor (beacon),
//                            exclusion by the rule set state, the sensors they hold; from the
//                            running configuration the fence tracker's first trigger accuracy and
//                            relaxed bound, the beacon tracker's re-evaluation distance
//   date criterion provider  the schedule and the UTC calendar
//   temporal state control   the schedule
//   rule evaluator           rules by zone, the store's zone records, the stored-notification
//                            dispatcher, clock, the action environment, a dependency provider
//                            (the fix the trigger engine's tracker judged with its hits, dates,
//                            beacons, heading, battery)
//   requisition controller   the heading and battery sensors, by criterion key
//   action environment       recorders, check-out managers, the host's location delegate, the main
//                            queue, position, clock, notices, URL opener, local-notification
//                            switch, the host's display name
//   signal graph             fence tracker, fence check-out manager, the platform location and
//                            beacon sensors, rule set provider, clock, background updates,
//                            paginator sync, authorization
//   observations             session state, rule set (with device configuration), monitored
//                            beacons, authorization, position, native fences, region exits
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
              return done(std::unexpected(refusedEndpoint(*self->state_->logger,
                                                          "The global configuration URL", global,
                                                          credentials.apiKey)));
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
  // The distances and accuracies of the running configuration, read at each use.
  const auto configured = [](double Configuration::*field) {
    return [field] { return (*ZantheSDKContext::shared()->configurationSnapshot()).*field; };
  };
  s.fenceCheckOutManager = std::make_shared<QLRuleFenceCheckOutManager>(
      s.checkInRecorder, sharedClock,
      QLRuleFenceCheckOutManager::Settings{
          .triggerEngine = [] { return rawValue(ZantheSDKContext::shared()->triggerEngine()); },
          .checkoutDistanceAccuracy = configured(&Configuration::fenceTrackerCheckoutDistance),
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
          // What the signal graph's proxy takes the tracker to start with; it sends changes only.
          .fenceTriggerAccuracy = ZantheSDKContext::shared()
                                      ->configurationSnapshot()
                                      ->fenceTrackerGpsAccuracyTriggerThreshold,
          .relaxedAccuracy = configured(&Configuration::fenceTrackerWifiAccuracyTriggerThreshold),
          .locationSensorAccess = s.locationSensor,
      });
  s.nativeFenceTracker = std::make_shared<QLNativeFenceTracker>(
      s.fenceCheckOutManager,
      QLNativeFenceTracker::Settings{.isExcluded = isExcluded,
                                     .queue = QLZantheQueue(),
                                     .regionMonitoringSensorAccess = s.regionMonitoringSensor,
                                     .locationSensorAccess = s.locationSensor});
  s.beaconTracker = std::make_shared<QLBeaconTracker>(
      s.beaconSensor,
      QLBeaconTracker::Settings{.isExcluded = isExcluded,
                                .queue = QLZantheQueue(),
                                .beaconReevaluationDistance =
                                    configured(&Configuration::beaconTrackerReevaluationDistance),
                                .locationSensorAccess = s.locationSensor,
                                .beaconSensorAccess = s.beaconSensor});

  // Rule evaluation.
  // Its moments fall on the device's wall clock, where the filters read times of day.
  s.dateCriterionProvider = QLDateCriterionProvider::create(s.schedule, QLCalendar::current());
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

}  // namespace zanthe
