#include "legacy/engine/QLZantheEngine.hpp"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "legacy/engine/QLZantheQueues.hpp"

namespace zanthe {

struct QLZantheEngine::State {
  Environment environment;
  mutable std::mutex mutex;
  bool enabled = false;
  std::shared_ptr<QLPLocationDelegate> locationDelegate;
  std::shared_ptr<QLPSessionDelegate> sessionDelegate;
  std::string globalUrl;
  QLObservableProperty<std::int64_t> authenticationState{kAuthenticationStateKey, 0};
  QLObservableProperty<bool> authenticationStateChanging{"authenticationStateChanging", false};
  QLObservableProperty<bool> filteringEnabled{"filteringEnabled", false};
  QLDeviceConfiguration deviceConfiguration;
};

QLZantheEngine::QLZantheEngine(Environment environment) : state_(std::make_unique<State>()) {
  state_->environment = std::move(environment);
}

QLZantheEngine::~QLZantheEngine() = default;

QLZantheEngine::Environment QLZantheEngine::defaultEnvironment() {
  return {};
}

std::expected<std::shared_ptr<QLZantheEngine>, Error> QLZantheEngine::create(
    Environment environment) {
  std::shared_ptr<QLZantheEngine> engine(new QLZantheEngine(std::move(environment)));
  if (auto configured = engine->configureEngine(); !configured) {
    return std::unexpected(configured.error());
  }
  return engine;
}

namespace {
std::mutex& instanceMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::optional<QLZantheEngine::Environment>& installedEnvironment() {
  static auto* e = new std::optional<QLZantheEngine::Environment>;
  return *e;
}
std::shared_ptr<QLZantheEngine>& instanceSlot() {
  static auto* s = new std::shared_ptr<QLZantheEngine>;
  return *s;
}
}  // namespace

std::shared_ptr<QLZantheEngine> QLZantheEngine::sharedInstance() {
  std::lock_guard lock(instanceMutex());
  auto& slot = instanceSlot();
  if (!slot) {
    auto made = create(installedEnvironment().value_or(defaultEnvironment()));
    if (!made) throw std::runtime_error("QLZantheEngine: " + made.error().localizedDescription);
    slot = std::move(*made);
  }
  return slot;
}

QLZantheEngine& QLZantheEngine::instance() {
  return *sharedInstance();
}

bool QLZantheEngine::installEnvironment(Environment environment) {
  std::lock_guard lock(instanceMutex());
  if (instanceSlot()) return false;
  installedEnvironment() = std::move(environment);
  return true;
}

std::expected<void, Error> QLZantheEngine::configureEngine() {
  return {};
}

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
  std::lock_guard lock(state_->mutex);
  state_->enabled = enabled;
}
bool QLZantheEngine::enabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->enabled;
}

void QLZantheEngine::authenticateWithCredentials(const QLCredentials&) {}
void QLZantheEngine::logOut() {}
void QLZantheEngine::logOutWithError(const Error&) {}
std::optional<QLCredentials> QLZantheEngine::credentials() const {
  return std::nullopt;
}
std::int64_t QLZantheEngine::authenticationState() const {
  return state_->authenticationState.get();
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
void QLZantheEngine::setEndpointAddress(const QLHTTPTransportServerAddressImpl&) {}
std::optional<QLHTTPTransportServerAddressImpl> QLZantheEngine::endpointAddress() const {
  return std::nullopt;
}
std::optional<Url> QLZantheEngine::endpointUrl() const {
  return std::nullopt;
}

std::optional<Location> QLZantheEngine::pollCurrentLocationToAccuracy(double) {
  return std::nullopt;
}
QLLocationPoller::PollToken QLZantheEngine::beginPollCurrentLocationToAccuracy(
    double, std::function<void(const Location&)>) {
  return 0;
}
void QLZantheEngine::cancelPoll(QLLocationPoller::PollToken) {}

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
  std::lock_guard lock(state_->mutex);
  state_->sessionDelegate = std::move(delegate);
}
std::shared_ptr<QLPSessionDelegate> QLZantheEngine::sessionDelegate() const {
  std::lock_guard lock(state_->mutex);
  return state_->sessionDelegate;
}

std::shared_ptr<const QLRuleSet> QLZantheEngine::ruleSetForZone(const std::string&) const {
  return nullptr;
}
void QLZantheEngine::createZonesByRule(const std::shared_ptr<const QLRuleSet>&) {}
std::set<QLZoneInfo> QLZantheEngine::zoneInfos() const {
  return {};
}

void QLZantheEngine::setLocationEngineTo(std::int64_t) {}
bool QLZantheEngine::isTriggerEngineHybrid() const {
  return false;
}
bool QLZantheEngine::appHasImplementedAppRestart() const {
  return state_->environment.appHasImplementedAppRestart;
}
void QLZantheEngine::enablementOfRules(const Rules&, bool) {}

void QLZantheEngine::applicationEnterForeground() {}
void QLZantheEngine::applicationEnterBackground() {}
void QLZantheEngine::applicationDidBecomeActive() {}
void QLZantheEngine::applicationWillResignActive() {}
void QLZantheEngine::applicationWillTerminate() {}
void QLZantheEngine::applicationLaunchedDueToLocation() {}
void QLZantheEngine::refreshKeepAliveLocationRequirement(bool) {}
void QLZantheEngine::refreshLocationProcessModeRequirement(bool) {}
void QLZantheEngine::refreshScheduleEnabled(bool) {}

void QLZantheEngine::refreshRequiresUserInterventionForLocationServices() {}
void QLZantheEngine::refreshRequiresUserInterventionForBluetooth() {}
void QLZantheEngine::refreshRequiresUserInterventionForPowerMode() {}
void QLZantheEngine::didChangePowerMode() {}
void QLZantheEngine::refreshNativeFenceTrackerRequirement() {}
void QLZantheEngine::startNativeFenceTrackerRequirement() {}
void QLZantheEngine::stopNativeFenceTrackerRequirement() {}
void QLZantheEngine::startKeepAliveLocationRequirement() {}
void QLZantheEngine::stopKeepAliveLocationRequirement() {}
void QLZantheEngine::startLocationProcessModeRequirement() {}
void QLZantheEngine::stopLocationProcessModeRequirement() {}
void QLZantheEngine::refreshDependencyProviderForRulesEvaluator() {}
void QLZantheEngine::refreshObservingRuleSetState(bool) {}
void QLZantheEngine::monitorRegionAndStartSignificantLocationService() {}

QLDeviceConfiguration QLZantheEngine::deviceConfiguration() const {
  std::lock_guard lock(state_->mutex);
  return state_->deviceConfiguration;
}
QLObservableProperty<bool>& QLZantheEngine::filteringEnabled() {
  return state_->filteringEnabled;
}

std::shared_ptr<QLZantheAPIRuleSetProvider> QLZantheEngine::ruleSetProvider() const {
  return nullptr;
}
std::shared_ptr<QLRuleEvaluator> QLZantheEngine::rulesEvaluator() const {
  return nullptr;
}
std::shared_ptr<QLRuleFenceCheckOutManager> QLZantheEngine::fenceCheckOutManager() const {
  return nullptr;
}
std::shared_ptr<QLBeaconCheckOutManager> QLZantheEngine::beaconCheckOutManager() const {
  return nullptr;
}
std::shared_ptr<QLRuleFenceTracker> QLZantheEngine::fenceTracker() const {
  return nullptr;
}
std::shared_ptr<QLNativeFenceTracker> QLZantheEngine::nativeFenceTracker() const {
  return nullptr;
}
std::shared_ptr<QLBeaconTracker> QLZantheEngine::beaconTracker() const {
  return nullptr;
}
std::shared_ptr<TriggerNotificationManager> QLZantheEngine::triggerNotificationManager() const {
  return nullptr;
}
std::shared_ptr<QLTaskSchedule> QLZantheEngine::schedule() const {
  return nullptr;
}
std::shared_ptr<SignalGraph> QLZantheEngine::signalGraph() const {
  return nullptr;
}
std::shared_ptr<QLPSessionManager> QLZantheEngine::sessionManager() const {
  return nullptr;
}
std::shared_ptr<QLPRequestClient> QLZantheEngine::requestClient() const {
  return nullptr;
}
DataController& QLZantheEngine::dataController() const {
  throw std::logic_error("QLZantheEngine: no store yet");
}
QLLocationPoller& QLZantheEngine::locationPoller() const {
  throw std::logic_error("QLZantheEngine: no poller yet");
}
std::shared_ptr<QLCoreLocationSensor> QLZantheEngine::locationSensor() const {
  return nullptr;
}
std::shared_ptr<QLCoreLocationRegionMonitoringSensor> QLZantheEngine::regionMonitoringSensor()
    const {
  return nullptr;
}
std::shared_ptr<QLCoreLocationBeaconSensor> QLZantheEngine::beaconSensor() const {
  return nullptr;
}
std::shared_ptr<QLLocationManagerProxyDelegate> QLZantheEngine::proxyDelegate() const {
  return nullptr;
}
const std::shared_ptr<LocationManager>& QLZantheEngine::locationManager() const {
  return state_->environment.locationManager;
}
const std::shared_ptr<Executor>& QLZantheEngine::mainQueue() const {
  return state_->environment.mainQueue;
}

}  // namespace zanthe
