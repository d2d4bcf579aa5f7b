/*
 * Does the SDK's part of each application life-cycle callback and then forwards the callback to
 * the host's delegate. Going to the background starts two wake sources, location changes and,
 * while beacons are in range, accelerometer readings; both end in didWakeUpInBackground, which can
 * append a battery line to a file. Returning to the foreground or destroying the delegate takes
 * them down again. The context's application state decides whether a transition is real, and
 * `mutex_` guards the tokens, the handler flag and the store error.
 */
#include "legacy/engine/QLZantheAppDelegate.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/logging/LogFactory.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "legacy/engine/QLUncaughtExceptionLogFileHandler.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLDateText.hpp"
#include "legacy/rules/actions/QLActionServices.hpp"
#include "persistence/DataController.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {
namespace {

// A missing container is reported as an error with code 0; a container that failed to load passes
// its own error on.
std::expected<void, Error> openSharedStore() {
  const auto container = DataController::instance().persistentContainer();
  if (!container) return std::unexpected(Error{DataController::kContainerName, 0, "No store"});
  if (auto error = container->loadError()) return std::unexpected(*error);
  return {};
}

// A bundle without an info dictionary gives an empty object, which makes each host switch read as
// off.
nlohmann::json currentHostInfo() {
  const BundleInfo info = BundleInfo::current();
  return info.mainBundleInfo ? nlohmann::json(*info.mainBundleInfo) : nlohmann::json::object();
}

std::string describe(const Error& error) {
  return fmt::format("{} {} \"{}\"", error.domain, error.code, error.localizedDescription);
}

}  // namespace

// Fills most absent dependencies with process-wide defaults. The default accelerometer is a
// shared_ptr with an empty owner, so it points at the singleton and never deletes it. The engine,
// the beacon sensor and the location sensor have no default: they may be null, and the code that
// uses them checks for that.
QLZantheAppDelegate::QLZantheAppDelegate(std::shared_ptr<ApplicationDelegate> hostDelegate,
                                         Environment environment)
    : ForwardingApplicationDelegate(std::move(hostDelegate)),
      engine_(std::move(environment.engine)),
      context_(environment.context ? std::move(environment.context) : ZantheSDKContext::shared()),
      beaconSensor_(std::move(environment.beaconSensor)),
      accelerometer_(environment.accelerometer
                         ? std::move(environment.accelerometer)
                         : std::shared_ptr<QLCMAccelerometerSensor>(
                               std::shared_ptr<void>(), &QLCMAccelerometerSensor::instance())),
      locationSensor_(std::move(environment.locationSensor)),
      battery_(environment.battery ? std::move(environment.battery) : Battery::shared()),
      isBackgroundLocationUpdateEnabled_(std::move(environment.isBackgroundLocationUpdateEnabled)),
      openLocalStore_(environment.openLocalStore ? std::move(environment.openLocalStore)
                                                 : std::function(openSharedStore)),
      hostInfo_(environment.hostInfo ? std::move(*environment.hostInfo) : currentHostInfo()),
      clock_(environment.clock != nullptr ? *environment.clock : Clock::system()),
      installRef_(environment.installRef ? std::move(environment.installRef)
                                         : std::function<std::string()>([context = context_] {
                                             // The lambda holds its own reference to the context
                                             // and asks for the installation reference at each
                                             // call, not once at construction.
                                             return context->installRef().toString();
                                           })),
      installExceptionHandler_(environment.installExceptionHandler
                                   ? std::move(environment.installExceptionHandler)
                                   : std::function(QLInstallUncaughtExceptionLogFileHandler)),
      urlOpener_(std::move(environment.urlOpener)),
      mainQueue_(environment.mainQueue ? std::move(environment.mainQueue) : MainQueue::shared()),
      logger_(LogFactory::create(kLogScope)) {}

QLZantheAppDelegate::~QLZantheAppDelegate() {
  // The observers capture `this`, so they are removed before the members they use are destroyed.
  stopObservingBackgroundLocationUpdates();
  stopKeepAwakeAccelerometerHandler();
}

bool QLZantheAppDelegate::didFinishLaunchingWithOptions(const ApplicationLaunchOptions& options) {
  // Comes before the store is opened, so an uncaught exception from the opening already finds the
  // handler in place.
  if (hostSwitch(kExceptionLoggingEnabledKey)) installExceptionHandler_();
  auto opened = openLocalStore_();
  std::optional<Error> reported;
  if (!opened) {
    // Keeps the code of the underlying error but puts the SDK's own domain and description around
    // it; the underlying text goes only to the log line below.
    reported = Error{kStoreErrorDomain, opened.error().code, kStoreErrorDescription};
    logger_->error(
        fmt::format("Unresolved error {}, {{localizedDescription = \"{}\"; "
                    "underlyingError = {}}}",
                    describe(*reported), kStoreErrorDescription, describe(opened.error())),
        *reported);
  }
  {
    std::lock_guard lock(mutex_);
    // Assigned on success too, which clears an error left by an earlier call.
    storeError_ = reported;
  }
  if (options.dueToLocation && engine_) engine_->applicationLaunchedDueToLocation();
  // A store that fails to open does not stop the launch: the callback is forwarded and its answer
  // returned either way.
  return ForwardingApplicationDelegate::didFinishLaunchingWithOptions(options);
}

void QLZantheAppDelegate::willEnterForeground() {
  lifeCycleLine(kWillEnterForegroundLine);
  // When the context already says foreground, the callback is only logged and forwarded, so
  // nothing is torn down or enabled twice.
  if (context_->applicationState() == SDKApplicationState::background) {
    stopObservingBackgroundLocationUpdates();
    if (engine_) {
      engine_->refreshKeepAliveLocationRequirement(false);
      engine_->refreshLocationProcessModeRequirement(false);
    }
    stopKeepAwakeAccelerometerHandler();
    // The background work is undone while the context still says background; the schedule and the
    // engine's foreground entry follow once it says foreground.
    context_->setApplicationState(SDKApplicationState::foreground);
    if (engine_) {
      engine_->refreshScheduleEnabled(true);
      engine_->applicationEnterForeground();
    }
  }
  ForwardingApplicationDelegate::willEnterForeground();
}

void QLZantheAppDelegate::didEnterBackground() {
  // A missing function counts as off. The answer is used only in the log line, as 1 or 0.
  const bool backgroundUpdates =
      isBackgroundLocationUpdateEnabled_ && isBackgroundLocationUpdateEnabled_();
  lifeCycleLine(fmt::format("{}, {}", kDidEnterBackgroundTag, backgroundUpdates ? 1 : 0));
  // Stands outside the state check, so the schedule is switched off even when the context already
  // says background.
  if (engine_) engine_->refreshScheduleEnabled(false);
  if (context_->applicationState() == SDKApplicationState::foreground) {
    context_->setApplicationState(SDKApplicationState::background);
    startKeepAwakeAccelerometerHandler();
    if (engine_) {
      engine_->refreshKeepAliveLocationRequirement(true);
      engine_->refreshLocationProcessModeRequirement(true);
    }
    startObservingBackgroundLocationUpdates();
    if (engine_) engine_->applicationEnterBackground();
  }
  ForwardingApplicationDelegate::didEnterBackground();
}

void QLZantheAppDelegate::didBecomeActive() {
  if (engine_) engine_->applicationDidBecomeActive();
  ForwardingApplicationDelegate::didBecomeActive();
}

void QLZantheAppDelegate::willResignActive() {
  if (engine_) engine_->applicationWillResignActive();
  ForwardingApplicationDelegate::willResignActive();
}

void QLZantheAppDelegate::willTerminate() {
  if (engine_) engine_->applicationWillTerminate();
  ForwardingApplicationDelegate::willTerminate();
}

void QLZantheAppDelegate::didReceiveLocalNotification(const LocalNotification& notification) {
  openKeptUrl(notification);
  ForwardingApplicationDelegate::didReceiveLocalNotification(notification);
}

void QLZantheAppDelegate::handleActionWithIdentifier(const std::string& identifier,
                                                     const LocalNotification& notification,
                                                     std::function<void()> completionHandler) {
  openKeptUrl(notification);
  ForwardingApplicationDelegate::handleActionWithIdentifier(identifier, notification,
                                                            std::move(completionHandler));
}

void QLZantheAppDelegate::openKeptUrl(const LocalNotification& notification) const {
  if (!notification.url) return;
  QLOpenURL({.urlOpener = urlOpener_, .mainQueue = mainQueue_}, *notification.url);
}

std::optional<Error> QLZantheAppDelegate::storeError() const {
  std::lock_guard lock(mutex_);
  return storeError_;
}

// Runs for each location or acceleration change observed in the background and appends one line
// per call, provided the host has switched battery logging on.
void QLZantheAppDelegate::didWakeUpInBackground() {
  if (!hostSwitch(kBatteryLoggingEnabledKey)) return;
  // Held from the existence check to the append, so two wake-ups on different threads cannot both
  // find the file missing and write the header twice.
  std::lock_guard lock(batteryLogMutex_);
  std::string text;
  if (auto path = QLDocumentFilePathForName(kBatteryLogFileName)) {
    std::error_code ignored;
    if (!std::filesystem::exists(*path, ignored)) text = kBatteryLogHeader;
  }
  // The level is written as the battery gives it, not as a percentage: 0.5 becomes "0.500000". On
  // a new file the header and this first line go out in one append.
  text += fmt::format("{}, {:f}\n", QLFormatDate(clock_.now(), kBatteryLogDateFormat),
                      static_cast<double>(battery_->level()));
  QLAppendLogToFile(kBatteryLogFileName, text);
}

void QLZantheAppDelegate::startKeepAwakeAccelerometerHandler() {
  if (!beaconSensor_) return;
  {
    std::lock_guard lock(mutex_);
    // The flag is claimed before the observer exists, so a second start arriving meanwhile returns
    // here and adds no second observer.
    if (keepAwakeHandlerActive_) return;
    keepAwakeHandlerActive_ = true;
  }
  // Added outside the lock: the first delivery comes at once and takes the lock itself.
  auto token = beaconSensor_->detectedBeaconRanges().addObserver(
      true, [this](const auto&, const auto& detected) { detectedBeaconsChanged(detected); });
  // A stop may have run since the flag was set; it found no token to remove, so the observation is
  // withdrawn here instead. The token test covers a stop followed by another start that has
  // already stored its own token.
  std::lock_guard lock(mutex_);
  if (keepAwakeHandlerActive_ && !detectedBeaconsToken_) {
    detectedBeaconsToken_ = std::move(token);
  } else {
    beaconSensor_->detectedBeaconRanges().removeBlockKVObservation(token);
  }
}

void QLZantheAppDelegate::stopKeepAwakeAccelerometerHandler() {
  std::shared_ptr<QLKVObservation> token;
  {
    std::lock_guard lock(mutex_);
    // Cleared under the lock that deliveries take, so one that arrives later sees the flag and
    // leaves the accelerometer alone.
    keepAwakeHandlerActive_ = false;
    token = std::exchange(detectedBeaconsToken_, nullptr);
    stopKeepAwakeAccelerometerRequirement();
  }
  // Removed outside the lock, because a delivery in progress may be waiting for `mutex_`.
  if (token) beaconSensor_->detectedBeaconRanges().removeBlockKVObservation(token);
}

// Ties the accelerometer to beacons being in range: an absent value and an empty collection both
// release it.
void QLZantheAppDelegate::detectedBeaconsChanged(const QLPBeaconSensor::BeaconRanges& detected) {
  std::lock_guard lock(mutex_);
  // A delivery still running when the handler stopped must not take the requirement again.
  if (!keepAwakeHandlerActive_) return;
  if (detected && !detected->empty()) {
    startKeepAwakeAccelerometerRequirement();
  } else {
    stopKeepAwakeAccelerometerRequirement();
  }
}

// The caller holds `mutex_`. While beacons stay in range, further changes return at the first line
// and keep the one requirement already held.
void QLZantheAppDelegate::startKeepAwakeAccelerometerRequirement() {
  if (keepAwakeAccelerometerRequirement_) return;
  keepAwakeAccelerometerRequirement_ =
      accelerometer_->requireWithInterval(kKeepAwakeAccelerometerInterval);
  // With false there is no delivery on registration, so the first battery line waits for the next
  // acceleration change.
  backgroundAccelerationObservation_ = accelerometer_->acceleration().addObserver(
      false, [this](const auto&, const auto&) { didWakeUpInBackground(); });
}

// Undoes the start in reverse: the observer goes before the requirement that keeps readings
// coming. Each part is tested by itself and left null, so a call with nothing held does nothing
// and a later start begins afresh. The caller holds `mutex_`.
void QLZantheAppDelegate::stopKeepAwakeAccelerometerRequirement() {
  if (backgroundAccelerationObservation_) {
    accelerometer_->acceleration().removeBlockKVObservation(
        std::exchange(backgroundAccelerationObservation_, nullptr));
  }
  if (keepAwakeAccelerometerRequirement_) {
    accelerometer_->releaseRequirement(std::exchange(keepAwakeAccelerometerRequirement_, nullptr));
  }
}

bool QLZantheAppDelegate::holdsKeepAwakeAccelerometerRequirement() const {
  std::lock_guard lock(mutex_);
  return keepAwakeAccelerometerRequirement_ != nullptr;
}

void QLZantheAppDelegate::startObservingBackgroundLocationUpdates() {
  if (!locationSensor_) return;
  std::lock_guard lock(mutex_);
  if (backgroundLocationChangeObservation_) return;
  // This one can be added under the lock, unlike the beacon observer: it asks for no immediate
  // delivery, and its callback does not take `mutex_`.
  backgroundLocationChangeObservation_ = locationSensor_->location().addObserver(
      false, [this](const auto&, const auto&) { didWakeUpInBackground(); });
}

void QLZantheAppDelegate::stopObservingBackgroundLocationUpdates() {
  if (!locationSensor_) return;
  std::shared_ptr<QLKVObservation> token;
  {
    std::lock_guard lock(mutex_);
    // Taking the token out under the lock means that of two concurrent stops only one gets it and
    // removes the observation.
    token = std::exchange(backgroundLocationChangeObservation_, nullptr);
  }
  if (token) locationSensor_->location().removeBlockKVObservation(token);
}

// Only a JSON boolean true turns a switch on; a missing key, the number 1 or the string "YES"
// reads as off.
bool QLZantheAppDelegate::hostSwitch(const char* key) const {
  if (!hostInfo_.is_object()) return false;
  const auto it = hostInfo_.find(key);
  return it != hostInfo_.end() && it->is_boolean() && it->get<bool>();
}

void QLZantheAppDelegate::lifeCycleLine(const std::string& line) const {
  QLSessionLogger::logData(line, QLSessionLogger::kSDKLogSuffix, installRef_(), true);
}

}  // namespace zanthe
