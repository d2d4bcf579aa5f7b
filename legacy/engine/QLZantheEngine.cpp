#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

std::filesystem::path engine_internal::defaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "QLZantheSDK";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "QLZantheSDK";
  }
  return std::filesystem::temp_directory_path() / "QLZantheSDK";
}

std::shared_ptr<SecretStore> engine_internal::secretStoreIn(
    const std::filesystem::path& dataDirectory) {
  // Where earlier versions kept the API key, beside the secrets folder.
  constexpr const char* kEarlierSecretsFolder = "Secrets";
  const auto root = dataDirectory / FileSecretStore::kSecretsFolderName;
  std::vector<std::filesystem::path> earlier{dataDirectory / kEarlierSecretsFolder};
  if (const auto shared = FileSecretStore::defaultRoot(); shared && *shared != root) {
    earlier.push_back(*shared);
  }
  return std::make_shared<FileSecretStore>(root, std::move(earlier));
}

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
  if (auto paginator = pagination()) paginator->setLocation(fix);
  judgeWhenRestored([this, fix] { judgeLocation(fix); });
}

void QLZantheEngine::judgeLocation(const Location& fix) {
  auto& s = *state_;
  s.fenceCheckOutManager->locationUpdated(fix);
  s.beaconCheckOutManager->locationUpdated(fix);
  s.fenceTracker->locationUpdated(fix);
  if (ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native) {
    s.nativeFenceTracker->locationUpdated(fix);
  }
  s.beaconTracker->locationUpdated(fix);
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

std::set<QLZoneInfo> QLZantheEngine::zoneInfos() const {
  return zoneInfosOf(state_->ruleSetProvider->currentRuleSet());
}

bool QLZantheEngine::appHasImplementedAppRestart() const {
  return state_->environment.appHasImplementedAppRestart;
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
