#include "legacy/engine/QLLocationManager.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <utility>

#include "core/context/EndpointUrl.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLLogMsg.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/engine/QLZantheEngineAdapter.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/LocationAuthorization.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "platform/SerialQueue.hpp"
#include "telemetry/Events.hpp"
#include "zones/pagination/PushArea.hpp"

namespace zanthe {
namespace {

// The radius of the region whose exit relaunches the application, metres.
constexpr double kAppRestartRegionRadius = 100;

void logLine(std::int32_t severity, std::string_view function, const std::string& message) {
  if (auto log = QLLogMsg::sharedLogMsg()) log->output(severity, function, 0, message);
}

std::string sessionInstallRef() {
  return ZantheSDKContext::shared()->installRef().toString();
}

// The process-wide slot of the environment and the instance; its mutex owns both.
struct Shared {
  std::mutex mutex;
  QLLocationManager::Environment environment;
  std::shared_ptr<QLLocationManager> instance;
};

Shared& shared() {
  static Shared* slot = new Shared();  // never destroyed: the instance lives for the process
  return *slot;
}

// The host's information dictionary: the one the environment names, else the bundle's.
nlohmann::json hostInfoOf(const QLZantheEngineEnvironment& platform) {
  if (platform.hostInfo.is_object() && !platform.hostInfo.empty()) return platform.hostInfo;
  if (const auto info = BundleInfo::current().mainBundleInfo; info && info->is_object()) {
    return nlohmann::json::parse(info->dump());
  }
  return nlohmann::json::object();
}

bool localNotificationsOf(const QLLocationManager::Settings& settings, const nlohmann::json& info) {
  if (settings.localNotifications) return *settings.localNotifications;
  return QLZantheEngine::localNotificationsEnabledIn(info);
}

bool backgroundLocationUpdatesOf(const QLLocationManager::Settings& settings,
                                 const nlohmann::json& info) {
  if (settings.backgroundLocationUpdates) return *settings.backgroundLocationUpdates;
  return QLZantheEngine::hasBackgroundLocationModeIn(info);
}

// Linux gives the process's first thread the process's id.
bool isProcessMainThread() {
  return ::gettid() == ::getpid();
}

// How long the main thread pumps at a time while another thread may hold the pump.
constexpr double kPumpSliceSeconds = 0.05;

bool isFrameworkBeaconRegion(const std::string& identifier) {
  return identifier.starts_with(QLCoreLocationBeaconSensor::kRegionIdentifierPrefix);
}

}  // namespace

bool QLLocationManager::installEnvironment(Environment environment) {
  auto& slot = shared();
  std::lock_guard lock(slot.mutex);
  if (slot.instance) return false;
  slot.environment = std::move(environment);
  return true;
}

QLLocationManager& QLLocationManager::instance() {
  auto& slot = shared();
  Environment environment;
  {
    std::lock_guard lock(slot.mutex);
    if (slot.instance) return *slot.instance;
    environment = slot.environment;
  }
  if (!environment.makeEngine) {
    // The process-wide engine, so that the queue functions and the application hooks reach the
    // same one.
    environment.makeEngine =
        [](const QLZantheEngineEnvironment& platform) -> std::shared_ptr<QLLocationManagerEngine> {
      QLZantheEngine::installEnvironment(platform);
      try {
        return std::make_shared<QLZantheEngineAdapter>(QLZantheEngine::sharedInstance());
      } catch (const std::exception& error) {
        logLine(2, "instance", error.what());
        return nullptr;
      }
    };
  }
  auto mainQueue =
      environment.platform.mainQueue ? environment.platform.mainQueue : MainQueue::shared();
  // The slot is checked again on the main queue, so two first callers make one.
  auto make = [&slot, shared = std::make_shared<Environment>(std::move(environment))] {
    {
      std::lock_guard lock(slot.mutex);
      if (slot.instance) return;
    }
    auto made = std::make_shared<QLLocationManager>(Private{}, std::move(*shared));
    made->singletonInit();
    made->cleanupAppRestartRegion();
    made->cleanupBeaconRegions();
    std::lock_guard lock(slot.mutex);
    slot.instance = std::move(made);
  };
  const auto pumped = std::dynamic_pointer_cast<MainQueue>(mainQueue);
  if (mainQueue->isCurrent()) {
    make();
  } else if (pumped && isProcessMainThread()) {
    // The host's main thread before it pumps (a host's main() usually asks first): waiting for
    // a pump that this very thread is to run would never end, so it pumps until the block ran.
    auto done = std::make_shared<std::atomic<bool>>(false);
    pumped->async([make, done] {
      make();
      *done = true;
    });
    while (!*done) pumped->runUntil([done] { return done->load(); }, kPumpSliceSeconds);
  } else {
    mainQueue->sync(make);
  }
  std::lock_guard lock(slot.mutex);
  return *slot.instance;
}

std::shared_ptr<QLLocationManager> QLLocationManager::create(Environment environment) {
  if (!environment.makeEngine) {
    environment.makeEngine =
        [](const QLZantheEngineEnvironment& platform) -> std::shared_ptr<QLLocationManagerEngine> {
      auto engine = QLZantheEngine::create(platform);
      if (!engine) {
        logLine(2, "create", engine.error().localizedDescription);
        return nullptr;
      }
      return std::make_shared<QLZantheEngineAdapter>(std::move(*engine));
    };
  }
  auto manager = std::make_shared<QLLocationManager>(Private{}, std::move(environment));
  manager->singletonInit();
  return manager;
}

QLLocationManager::QLLocationManager(Private, Environment environment)
    : env_(std::move(environment)) {
  auto& platform = env_.platform;
  if (!platform.mainQueue) platform.mainQueue = MainQueue::shared();
  if (!platform.timers) {
    platform.timers = std::shared_ptr<TimerService>(&TimerService::system(), [](TimerService*) {});
  }
  if (!platform.locationManager) {
    platform.locationManager = LocationSimulator::create(*platform.timers, platform.mainQueue);
  }
  if (!platform.isBackgroundLocationUpdateEnabled) {
    platform.isBackgroundLocationUpdateEnabled = [settings = env_.settings,
                                                  info = hostInfoOf(platform)] {
      return backgroundLocationUpdatesOf(settings, info);
    };
  }
  if (!platform.isLocalNotificationEnabled) {
    platform.isLocalNotificationEnabled =
        [enabled = localNotificationsOf(env_.settings, hostInfoOf(platform))] { return enabled; };
  }
  if (!env_.sensorsQueue) env_.sensorsQueue = QLSensorsQueue::sharedQueue();
  if (!env_.engineQueue) env_.engineQueue = QLZantheQueue();
  platform_ = platform.locationManager;
}

QLLocationManager::~QLLocationManager() {
  if (engineStateObservation_ && engine_) {
    engine_->authenticationState().removeBlockKVObservation(engineStateObservation_);
  }
}

void QLLocationManager::singletonInit() {
  const auto mainQueue = env_.platform.mainQueue;
  if (env_.makeEngine) engine_ = env_.makeEngine(env_.platform);
  if (engine_) {
    locationSensor_ = engine_->locationSensor();
    regionSensor_ = engine_->regionMonitoringSensor();
    beaconSensor_ = engine_->beaconSensor();
    headingSensor_ = engine_->headingSensor();
    bridge_ = engine_->proxyDelegate();
  }
  if (!locationSensor_) {
    locationSensor_ = std::make_shared<QLCoreLocationSensor>(platform_, mainQueue);
  }
  if (!regionSensor_) {
    regionSensor_ = std::make_shared<QLCoreLocationRegionMonitoringSensor>(platform_, mainQueue);
  }
  if (!beaconSensor_) {
    beaconSensor_ =
        std::make_shared<QLCoreLocationBeaconSensor>(platform_, *env_.platform.timers, mainQueue);
  }
  if (!headingSensor_) {
    headingSensor_ = std::make_shared<QLCoreLocationHeadingSensor>(platform_, mainQueue);
  }
  if (!bridge_) {
    bridge_ = std::make_shared<QLLocationManagerProxyDelegate>(
        platform_, locationSensor_, regionSensor_, headingSensor_, beaconSensor_, mainQueue,
        sessionInstallRef);
    platform_->setDelegate(bridge_);
  }
  store_ = env_.dataController;
  if (!store_ && engine_) store_ = engine_->dataController();
  if (!store_) store_ = &DataController::instance();
  observeEngine();
}

void QLLocationManager::observeEngine() {
  if (!engine_) return;
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  engineStateObservation_ =
      engine_->authenticationState().addObserver(true, [weak](std::int64_t, std::int64_t now) {
        if (auto self = weak.lock()) self->authState_.set(now);
      });
}

// ---- Authentication ---------------------------------------------------------------------------

void QLLocationManager::authenticateWithApiKey(const std::string& apiKey) {
  authenticateWithApiKey(apiKey, kDefaultAuthorizationLevel);
}

void QLLocationManager::authenticateWithApiKey(const std::string& apiKey,
                                               std::int64_t authorizationLevel) {
  authenticateWithApiKey(apiKey, authorizationLevel, std::string());
}

void QLLocationManager::authenticateWithApiKey(const std::string& apiKey,
                                               std::int64_t authorizationLevel,
                                               const std::string& endpointUrl) {
  auto context = ZantheSDKContext::shared();
  if (!endpointUrl.empty()) {
    // The key travels to this address: refuse anything but https (or a loopback test server).
    if (const auto checked = validatedEndpointUrl(endpointUrl); !checked) {
      const auto url = Url::parse(endpointUrl);
      logLine(2, "authenticateWithApiKey",
              "The global configuration URL " +
                  (url ? redactedAddress(*url, apiKey) : std::string("(not a URL)")) +
                  " was refused: " + checked.error().message);
      failAuthentication(kInsecureEndpointReason);
      return;
    }
    context->setGlobalUrl(endpointUrl);
  }
  // Empty: the engine's own default address, which it also records in the context when it
  // authenticates.
  if (engine_) engine_->setGlobalUrl(endpointUrl);
  context->setRequestAuthorizationLevelAtAuthentication(static_cast<int>(authorizationLevel));
  authenticateWithApiKeyInternal(apiKey);
}

void QLLocationManager::authenticateWithApiKeyInternal(const std::string& apiKey) {
  if (!engine_) {
    failAuthentication("The framework has no engine");
    return;
  }
  env_.engineQueue->async(
      [engine = engine_, credentials = QLCredentials::credentialsWithApiKey(apiKey)] {
        engine->authenticateWithCredentials(credentials);
      });
}

void QLLocationManager::failAuthentication(const std::string& reason) {
  logLine(2, "authenticateWithApiKey", reason);
  const auto delegate = sessionDelegate();
  if (!delegate) return;
  env_.platform.mainQueue->async([delegate, reason] {
    delegate->authenticationFailedWithError(
        Error{.domain = "QLLocationManager", .code = 1, .localizedDescription = reason});
  });
}

void QLLocationManager::logOut() {
  if (!engine_) return;
  env_.engineQueue->async([engine = engine_] { engine->logOut(); });
}

std::optional<QLCredentials> QLLocationManager::credentials() const {
  return engine_ ? engine_->credentials() : std::nullopt;
}

// ---- Delegates --------------------------------------------------------------------------------

void QLLocationManager::setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate) {
  {
    std::lock_guard lock(mutex_);
    locationDelegate_ = delegate;
  }
  if (engine_) engine_->setLocationDelegate(std::move(delegate));
}

std::shared_ptr<QLPLocationDelegate> QLLocationManager::locationDelegate() const {
  std::lock_guard lock(mutex_);
  return locationDelegate_;
}

void QLLocationManager::setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate) {
  {
    std::lock_guard lock(mutex_);
    sessionDelegate_ = delegate;
  }
  if (engine_) engine_->setSessionDelegate(std::move(delegate));
}

std::shared_ptr<QLPSessionDelegate> QLLocationManager::sessionDelegate() const {
  std::lock_guard lock(mutex_);
  return sessionDelegate_;
}

std::shared_ptr<QLPSessionDelegate> QLLocationManager::authenticationDelegate() const {
  throw QLMakeDeprecationException(kAuthenticationDelegateDeprecated);
}

void QLLocationManager::setAuthenticationDelegate(std::shared_ptr<QLPSessionDelegate>) {
  throw QLMakeDeprecationException(kAuthenticationDelegateDeprecated);
}

// ---- Zones, version, metadata -----------------------------------------------------------------

std::set<QLZoneInfo> QLLocationManager::zoneInfos() const {
  return engine_ ? engine_->zoneInfos() : std::set<QLZoneInfo>{};
}

std::string QLLocationManager::installRef() const {
  return sessionInstallRef();
}

std::string QLLocationManager::sdkVersion() {
  for (const auto& info :
       {BundleInfo::current().frameworkInfo, BundleInfo::buildDefaults().frameworkInfo}) {
    if (!info || !info->is_object()) continue;
    const auto found = info->find(BundleInfo::kVersionKey);
    if (found != info->end() && found->is_string()) return found->get<std::string>();
  }
  return "";
}

void QLLocationManager::setCustomEventMetaData(CustomEventMetaData metaData) {
  auto refuse = [](std::string reason) {
    return QLNamedException(kInvalidMetaDataExceptionName, std::move(reason));
  };
  if (metaData.size() > kMaximumMetaDataEntries) {
    throw refuse(fmt::format("at most {} entries", kMaximumMetaDataEntries));
  }
  for (const auto& [key, value] : metaData) {
    if (key.empty() || key.size() > kMaximumMetaDataKeyLength) {
      throw refuse(fmt::format("a key has 1 to {} bytes", kMaximumMetaDataKeyLength));
    }
    if (value.size() > kMaximumMetaDataValueLength) {
      throw refuse(fmt::format("a value has at most {} bytes", kMaximumMetaDataValueLength));
    }
  }
  {
    std::lock_guard lock(mutex_);
    customEventMetaData_ = metaData;
  }
  if (engine_) engine_->setCustomEventMetaData(metaData);
}

QLLocationManager::CustomEventMetaData QLLocationManager::customEventMetaData() const {
  std::lock_guard lock(mutex_);
  return customEventMetaData_;
}

bool QLLocationManager::isBackgroundLocationUpdateEnabled() const {
  return env_.platform.isBackgroundLocationUpdateEnabled();
}

bool QLLocationManager::isLocalNotificationEnabled() const {
  return env_.platform.isLocalNotificationEnabled();
}

// ---- Push -------------------------------------------------------------------------------------

void QLLocationManager::notifyPushUpdateWithData(const PushPayload& payload) {
  if (authState_.get() != QLAuthenticationStateAuthenticated || !engine_) return;
  if (!isPushAreaData(payload)) return;
  const auto ruleSet = engine_->currentRuleSet();
  const auto& area = ruleSet ? ruleSet->validArea() : nullptr;
  bool touches = false;
  for (const auto& circle : pushCircles(payload)) {
    // Without a valid area the rule set covers everywhere.
    if (!area || circle.intersects(*area)) touches = true;
  }
  if (!touches) return;
  env_.sensorsQueue->async([engine = engine_] {
    QLSessionLogger::logData(kSyncTriggerLine, QLSessionLogger::kSDKLogSuffix, sessionInstallRef(),
                             true);
    Events::rulesDownloadRequested(kSyncCause);
    engine->refreshRuleSet();
  });
}

std::vector<QLCircle> QLLocationManager::pushCircles(const PushPayload& payload) const {
  std::vector<QLCircle> circles;
  for (int index = kPushAreaIndexMin; index <= kPushAreaIndexMax; ++index) {
    const auto area = readPushArea(payload, index, [](const std::string& warning) {
      logLine(1, "notifyPushUpdateWithData", warning);
    });
    if (area) {
      circles.emplace_back(QLPoint(area->centre().longitude(), area->centre().latitude()),
                           area->radius());
    }
  }
  return circles;
}

// ---- LocationManager overrides ----------------------------------------------------------------

void QLLocationManager::onMain(std::function<void(LocationManager&)> call) {
  env_.platform.mainQueue->async(
      [platform = std::weak_ptr<LocationManager>(platform_), call = std::move(call)] {
        if (auto alive = platform.lock()) call(*alive);
      });
}

void QLLocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
  auto host = delegate.lock();
  {
    std::lock_guard lock(mutex_);
    hostDelegate_ = host;
  }
  bridge_->setDelegate(std::move(host));
}

std::shared_ptr<LocationManagerDelegate> QLLocationManager::delegate() const {
  std::lock_guard lock(mutex_);
  return hostDelegate_.lock();
}

double QLLocationManager::desiredAccuracy() const {
  std::lock_guard lock(mutex_);
  return desiredAccuracy_.value_or(platform_->desiredAccuracy());
}

void QLLocationManager::setDesiredAccuracy(double metres) {
  {
    std::lock_guard lock(mutex_);
    desiredAccuracy_ = metres;
  }
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  env_.sensorsQueue->async([weak, metres] {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    if (!self->defaultRequestTokenLocation_) {
      self->defaultRequestTokenLocation_ = self->locationSensor_->requireWithAccuracy(metres);
    } else {
      self->locationSensor_->updateRequirement(self->defaultRequestTokenLocation_, metres);
    }
  });
}

void QLLocationManager::startUpdatingLocation() {
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  env_.sensorsQueue->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    auto previous = std::exchange(
        self->defaultRequestTokenLocation_,
        self->desiredAccuracy_ ? self->locationSensor_->requireWithAccuracy(*self->desiredAccuracy_)
                               : self->locationSensor_->requireEnablement());
    if (previous) self->locationSensor_->releaseRequirement(previous);
  });
}

void QLLocationManager::stopUpdatingLocation() {
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  env_.sensorsQueue->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    if (auto token = std::exchange(self->defaultRequestTokenLocation_, nullptr)) {
      self->locationSensor_->releaseRequirement(token);
    }
  });
}

void QLLocationManager::startUpdatingHeading() {
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  env_.sensorsQueue->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    auto previous =
        std::exchange(self->defaultRequestTokenHeading_, self->headingSensor_->requireEnablement());
    if (previous) self->headingSensor_->releaseRequirement(previous);
  });
}

void QLLocationManager::stopUpdatingHeading() {
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  env_.sensorsQueue->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    if (auto token = std::exchange(self->defaultRequestTokenHeading_, nullptr)) {
      self->headingSensor_->releaseRequirement(token);
    }
  });
}

bool QLLocationManager::isUpdatingLocation() const {
  std::lock_guard lock(mutex_);
  return defaultRequestTokenLocation_ != nullptr;
}

void QLLocationManager::startMonitoringSignificantLocationChanges() {
  onMain([](LocationManager& m) { m.startMonitoringSignificantLocationChanges(); });
}

void QLLocationManager::stopMonitoringSignificantLocationChanges() {
  onMain([](LocationManager& m) { m.stopMonitoringSignificantLocationChanges(); });
}

double QLLocationManager::distanceFilter() const {
  return platform_->distanceFilter();
}
void QLLocationManager::setDistanceFilter(double metres) {
  onMain([metres](LocationManager& m) { m.setDistanceFilter(metres); });
}
bool QLLocationManager::allowsBackgroundLocationUpdates() const {
  return platform_->allowsBackgroundLocationUpdates();
}
void QLLocationManager::setAllowsBackgroundLocationUpdates(bool allowed) {
  onMain([allowed](LocationManager& m) { m.setAllowsBackgroundLocationUpdates(allowed); });
}
AuthorizationStatus QLLocationManager::authorizationStatus() const {
  return platform_->authorizationStatus();
}
std::optional<Location> QLLocationManager::location() const {
  return platform_->location();
}
void QLLocationManager::startMonitoringForRegion(const Region& region) {
  onMain([region](LocationManager& m) { m.startMonitoringForRegion(region); });
}
void QLLocationManager::stopMonitoringForRegion(const Region& region) {
  onMain([region](LocationManager& m) { m.stopMonitoringForRegion(region); });
}
void QLLocationManager::requestStateForRegion(const Region& region) {
  onMain([region](LocationManager& m) { m.requestStateForRegion(region); });
}

std::vector<Region> QLLocationManager::monitoredRegions() const {
  std::vector<Region> own;
  for (const auto& region : platform_->monitoredRegions()) {
    const bool beacon = std::holds_alternative<BeaconRegion>(region);
    if (isInternalRegionMonitoringRegion(region) ||
        (beacon && isFrameworkBeaconRegion(identifierOf(region))) ||
        identifierOf(region) == kAppRestartRegionIdentifier) {
      continue;
    }
    own.push_back(region);
  }
  return own;
}

void QLLocationManager::startRangingBeaconsInRegion(const BeaconRegion& region) {
  onMain([region](LocationManager& m) { m.startRangingBeaconsInRegion(region); });
}
void QLLocationManager::stopRangingBeaconsInRegion(const BeaconRegion& region) {
  onMain([region](LocationManager& m) { m.stopRangingBeaconsInRegion(region); });
}
std::vector<BeaconRegion> QLLocationManager::rangedRegions() const {
  return platform_->rangedRegions();
}

// ---- Internal operations ----------------------------------------------------------------------

void QLLocationManager::setDesiredAccuracyInternal(double metres) {
  onMain([metres](LocationManager& m) { m.setDesiredAccuracy(metres); });
}

double QLLocationManager::desiredAccuracyInternal() const {
  return platform_->desiredAccuracy();
}

void QLLocationManager::startUpdatingLocationInternal() {
  authorizeCoreLocation();
  onMain([](LocationManager& m) { m.startUpdatingLocation(); });
}

void QLLocationManager::startUpdatingLocationInternalOnMainThread() {
  authorizeCoreLocation();
  if (env_.platform.mainQueue->isCurrent()) {
    platform_->startUpdatingLocation();
  } else {
    onMain([](LocationManager& m) { m.startUpdatingLocation(); });
  }
}

void QLLocationManager::stopUpdatingLocationInternal() {
  onMain([](LocationManager& m) { m.stopUpdatingLocation(); });
}

void QLLocationManager::startUpdatingHeadingInternal() {
  authorizeCoreLocation();
  onMain([](LocationManager& m) { m.startUpdatingHeading(); });
}

void QLLocationManager::stopUpdatingHeadingInternal() {
  onMain([](LocationManager& m) { m.stopUpdatingHeading(); });
}

void QLLocationManager::authorizeCoreLocation() {
  // A Linux process needs no permission for the positions its host feeds it; a host that
  // withholds them reports it through LocationAuthorization. Only the refusal is worth a line.
  const auto status = platform_->authorizationStatus();
  if (status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted) {
    logLine(1, "authorizeCoreLocation",
            "Location services are not authorized: " + authorizationStatusString());
  }
}

std::string QLLocationManager::authorizationStatusString() const {
  return std::string(toString(platform_->authorizationStatus()));
}

// ---- Region housekeeping ----------------------------------------------------------------------

bool QLLocationManager::isInternalRegionMonitoringRegion(const Region& region) {
  return QLCoreLocationRegionMonitoringSensor::isInternalRegionMonitoringRegion(region);
}

void QLLocationManager::cleanupRegionMonitoringRegions() {
  onMain([](LocationManager& m) {
    for (const auto& region : m.monitoredRegions()) {
      if (isInternalRegionMonitoringRegion(region)) m.stopMonitoringForRegion(region);
    }
  });
}

void QLLocationManager::cleanupBeaconRegions() {
  onMain([](LocationManager& m) {
    for (const auto& region : m.monitoredRegions()) {
      const auto* beacon = std::get_if<BeaconRegion>(&region);
      if (beacon && isFrameworkBeaconRegion(beacon->identifier)) {
        m.stopMonitoringForRegion(region);
      }
    }
    for (const auto& region : m.rangedRegions()) {
      if (isFrameworkBeaconRegion(region.identifier)) {
        m.stopRangingBeaconsInRegion(region);
      }
    }
  });
}

void QLLocationManager::cleanupAppRestartRegion() {
  onMain([](LocationManager& m) {
    for (const auto& region : m.monitoredRegions()) {
      if (identifierOf(region) == kAppRestartRegionIdentifier) m.stopMonitoringForRegion(region);
    }
  });
}

void QLLocationManager::enableAppRestartRegion(const Location& location) {
  const Region region = CircularRegion{.identifier = kAppRestartRegionIdentifier,
                                       .center = location.coordinate,
                                       .radius = kAppRestartRegionRadius};
  onMain([region](LocationManager& m) { m.startMonitoringForRegion(region); });
}

void QLLocationManager::logCurrentRegisteredRegionMonitoringRegions() const {
  for (const auto& region : platform_->monitoredRegions()) {
    const auto* circle = std::get_if<CircularRegion>(&region);
    if (!circle) continue;
    QLSessionLogger::logData(
        fmt::format(kRegisteredRegionLineFormat, circle->identifier, circle->center.latitude,
                    circle->center.longitude, circle->radius),
        QLSessionLogger::kSDKLogSuffix, sessionInstallRef(), true);
  }
}

bool QLLocationManager::filteringEnabled() const {
  if (engine_) {
    if (const auto engines = engine_->filteringEnabled()) return *engines;
  }
  std::lock_guard lock(mutex_);
  return filteringEnabled_;
}

void QLLocationManager::setFilteringEnabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    filteringEnabled_ = enabled;
  }
  bridge_->setFilteringEnabled(enabled);
}

}  // namespace zanthe
