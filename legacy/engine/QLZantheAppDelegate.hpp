// QLZantheAppDelegate: the framework's part of the host application's lifecycle. The host wraps
// its own application delegate in it and hands the wrapper to whatever delivers the lifecycle
// calls; each call does the framework's work and is then passed on to the host's delegate, and
// every call the framework has no part in reaches the host's delegate unchanged.
//
//   auto delegate = std::make_shared<QLZantheAppDelegate>(hostDelegate, environment);
//   delegate->didFinishLaunchingWithOptions({});   // opens the local store, then the host's
//   delegate->didEnterBackground();                // keep-awake on, then the host's
//
// Foreground and background: the context's application state is the one source of truth, and
// only will-enter-foreground and did-enter-background change it, each acting only on a real
// change of state (a repeated call writes its life-cycle line and is passed on, nothing else).
// In the background, while the beacon sensor detects at least one beacon, the delegate holds a
// keep-awake interval requirement on the accelerometer; each background acceleration sample and
// each background location change counts as a wake-up (`didWakeUpInBackground`), which appends
// the battery level to the battery log when the host's "QLZantheBatteryLoggingEnabled" is true.
// A local notification the user answers that keeps a URL (a URL action's, made while the
// application was in the background) opens that URL through the environment's opener.
//
// Threads: lifecycle calls arrive on the main thread. Detected beacons, acceleration samples and
// locations arrive on the sensors queue. `mutex_` guards the keep-awake state and the
// observation tokens; `batteryLogMutex_` serialises the battery log's appends.
// REQUIRES: the delegate outlives the sensors' deliveries (it lives as long as the application);
// its observations end when it goes, but a delivery already running on the sensors queue does not.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/Logger.hpp"
#include "legacy/engine/QLCMAccelerometerSensor.hpp"
#include "legacy/engine/QLPVariableAccuracyLocationSensor.hpp"
#include "legacy/engine/QLZantheEngineLifecycle.hpp"
#include "interfaces/QLPBeaconSensor.hpp"
#include "platform/Battery.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/ForwardingApplicationDelegate.hpp"
#include "platform/UrlOpener.hpp"

namespace zanthe {

class QLZantheAppDelegate final : public ForwardingApplicationDelegate {
 public:
  static constexpr const char* kLogScope = "QLZantheAppDelegate";
  static constexpr const char* kWillEnterForegroundLine =
      "SDK_LifeCycle, applicationWillEnterForeground";
  static constexpr const char* kDidEnterBackgroundTag =
      "SDK_LifeCycle, applicationDidEnterBackground";
  // Keys of the host application's information dictionary (Booleans; absent means false).
  static constexpr const char* kBatteryLoggingEnabledKey = "QLZantheBatteryLoggingEnabled";
  static constexpr const char* kExceptionLoggingEnabledKey = "QLZantheExceptionLoggingEnabled";
  // The battery log, in the Documents directory.
  static constexpr const char* kBatteryLogFileName = "QLBatteryLog.csv";
  static constexpr const char* kBatteryLogHeader = "date, level\n";
  static constexpr const char* kBatteryLogDateFormat = "yyyy-MM-dd HH:mm:ss";
  // A failure to open the local store at launch.
  static constexpr const char* kStoreErrorDomain = "QLCoreDataInitialisationError";
  static constexpr const char* kStoreErrorDescription =
      "Failed to initialize the application's saved data or access this data";
  // The accelerometer interval asked for while kept awake: the slowest sampling, enough to keep
  // the process running.
  static constexpr double kKeepAwakeAccelerometerInterval =
      QLCoreMotionAccelerometer_MaximumInterval;

  struct Environment {
    // What the engine does on each transition; nothing is called while empty.
    std::shared_ptr<QLZantheEngineLifecycle> engine;
    // The application state lives here. Empty: the shared context.
    std::shared_ptr<ZantheSDKContext> context;
    // Detected beacons decide the keep-awake requirement; none: never kept awake.
    std::shared_ptr<QLPBeaconSensor> beaconSensor;
    // Empty: the shared accelerometer sensor.
    std::shared_ptr<QLCMAccelerometerSensor> accelerometer;
    // Its location changes are wake-ups in the background; none: not observed.
    std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor;
    // Empty: the shared battery.
    std::shared_ptr<Battery> battery;
    // Whether the host lets the framework update locations in the background; written into the
    // did-enter-background line. Empty: false.
    std::function<bool()> isBackgroundLocationUpdateEnabled;
    // Opens the framework's local store. Empty: the shared data controller's store.
    std::function<std::expected<void, Error>()> openLocalStore;
    // The host application's information dictionary. Absent: the one of BundleInfo::current().
    std::optional<nlohmann::json> hostInfo;
    // Must outlive the delegate. Null: the system clock.
    const Clock* clock = nullptr;
    // The installation reference of the session-log lines. Empty: the context's.
    std::function<std::string()> installRef;
    // Installs the uncaught-exception log when the host's "QLZantheExceptionLoggingEnabled" is
    // true. Empty: QLInstallUncaughtExceptionLogFileHandler.
    std::function<void()> installExceptionHandler;
    // Opens the URL that a URL action's local notification keeps, once the user answers the
    // notification; the engine's opener is the one to give. Null: such a URL is logged as not
    // opened.
    std::shared_ptr<UrlOpener> urlOpener;
    // Where that URL opens. Empty: MainQueue::shared().
    std::shared_ptr<Executor> mainQueue;
  };

  QLZantheAppDelegate(std::shared_ptr<ApplicationDelegate> hostDelegate, Environment environment);
  ~QLZantheAppDelegate() override;

  bool didFinishLaunchingWithOptions(const ApplicationLaunchOptions& options) override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  void didBecomeActive() override;
  void willResignActive() override;
  void willTerminate() override;
  // A notification the user answered (opened, or chose an action of) that keeps a URL: the URL
  // opens, later, on the main queue; then the call is passed on.
  void didReceiveLocalNotification(const LocalNotification& notification) override;
  void handleActionWithIdentifier(const std::string& identifier,
                                  const LocalNotification& notification,
                                  std::function<void()> completionHandler) override;

  // The error of the last launch's store opening (domain kStoreErrorDomain), if it failed.
  std::optional<Error> storeError() const;

  void didWakeUpInBackground();

  // Keep-awake pieces; the transitions call them, in the background only.
  void startKeepAwakeAccelerometerHandler();
  void stopKeepAwakeAccelerometerHandler();
  void startObservingBackgroundLocationUpdates();
  void stopObservingBackgroundLocationUpdates();
  // Whether the keep-awake requirement on the accelerometer is held now.
  bool holdsKeepAwakeAccelerometerRequirement() const;

 private:
  void startKeepAwakeAccelerometerRequirement();  // REQUIRES: mutex_ held
  void stopKeepAwakeAccelerometerRequirement();   // REQUIRES: mutex_ held
  void detectedBeaconsChanged(const QLPBeaconSensor::BeaconRanges& detected);
  bool hostSwitch(const char* key) const;
  void lifeCycleLine(const std::string& line) const;
  void openKeptUrl(const LocalNotification& notification) const;

  const std::shared_ptr<QLZantheEngineLifecycle> engine_;
  const std::shared_ptr<ZantheSDKContext> context_;
  const std::shared_ptr<QLPBeaconSensor> beaconSensor_;
  const std::shared_ptr<QLCMAccelerometerSensor> accelerometer_;
  const std::shared_ptr<QLPVariableAccuracyLocationSensor> locationSensor_;
  const std::shared_ptr<Battery> battery_;
  const std::function<bool()> isBackgroundLocationUpdateEnabled_;
  const std::function<std::expected<void, Error>()> openLocalStore_;
  const nlohmann::json hostInfo_;
  const Clock& clock_;
  const std::function<std::string()> installRef_;
  const std::function<void()> installExceptionHandler_;
  const std::shared_ptr<UrlOpener> urlOpener_;
  const std::shared_ptr<Executor> mainQueue_;
  const std::shared_ptr<Logger> logger_;

  mutable std::mutex mutex_;  // guards the fields below
  bool keepAwakeHandlerActive_ = false;
  std::shared_ptr<QLKVObservation> detectedBeaconsToken_;
  std::shared_ptr<QLRequirementToken> keepAwakeAccelerometerRequirement_;
  std::shared_ptr<QLKVObservation> backgroundAccelerationObservation_;
  std::shared_ptr<QLKVObservation> backgroundLocationChangeObservation_;
  std::optional<Error> storeError_;

  std::mutex batteryLogMutex_;  // serialises the battery log's appends
};

}  // namespace zanthe
