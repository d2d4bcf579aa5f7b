// The authentication change: what the engine switches on and off as the session is won and lost,
// and the session operations that lead there.
#include "legacy/engine/QLZantheEngine.hpp"

#include "legacy/engine/internal/QLZantheEngineState.hpp"

namespace zanthe {

using namespace engine_internal;

namespace {

// Where the zone pages of the product API at `productApi` are asked for: its origin (scheme,
// host and port, nothing of its path) and "/zonesAtGeometry".
std::optional<Url> pageUrlFor(const Url& productApi) {
  // Built by appending: GCC 12 at -O3 misreads `"literal" + std::string&&` here as an
  // overlapping copy (-Wrestrict).
  std::string text = productApi.scheme();
  text.append("://").append(productApi.host());
  if (const auto port = productApi.port()) text.append(":").append(std::to_string(*port));
  text.append("/zonesAtGeometry");
  return Url::parse(text);
}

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

}  // namespace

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
                                              },
                                          .commitPoint = s.environment.checkInCommitPoint})
                                : nullptr;
      }
      s.sessionReady = true;
      // A rule set handed over before the session had its recorder: its managers restore the
      // stored check-ins now, in the hand-over's order, before any fix is judged.
      if (const auto current = s.rulesEvaluator->ruleSet(); current && !s.checkInsRestored) {
        restoreCheckInsOfFenceAndBeaconManagers(current);
        checkInsRestoredFor(current);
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
      s.sessionReady = false;
      s.checkInsRestored = false;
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

}  // namespace zanthe
