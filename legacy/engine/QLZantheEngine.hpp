// QLZantheEngine: the older layer's engine. It owns everything that turns platform input into
// check-ins and check-outs: the session and request clients that authenticate and download rule
// sets, the rule set provider, the rule evaluator, the fence, native fence and beacon trackers with
// their check-out managers, the task schedule, the rule set's temporal state controller, the
// location poller, the sensors of the current device with the platform delegate bridge, the
// newer layer's signal graph and, while authenticated, the trigger notification manager.
//
//   auto engine = QLZantheEngine::create(environment).value();   // tests, the example host
//   engine->setZantheDelegate(locationDelegate, sessionDelegate);
//   engine->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(key));
//
// The engine runs no loop of its own: it reacts to the authentication state, the provider's
// device configuration and rule set, the beacon sensor's monitored ranges, the authorization
// status and the power mode, and it is driven by the application hooks and the host's calls.
// Authentication state: 0 not authenticated, 1 authenticating, 2 authenticated; the components are
// enabled exactly while it is 2, and the trigger notification manager exists only then.
//
// Threads: the engine queue (`QLZantheQueue()`, "QLZantheSDK Queue") owns the engine's mutable
// state (its rule-set bookkeeping, requirements, observation tokens and the trigger notification
// manager); `mutex_` of the private state guards what callers read from other threads (delegates,
// the current notification manager, rules by zone). Delegate callbacks and every call that starts
// or stops platform location services run on the environment's main queue. Every public operation
// may be called from any thread; those that reconfigure hop onto the engine queue (inline when
// already on it).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLDeviceProfile.hpp"
#include "legacy/engine/QLLocationPoller.hpp"
#include "legacy/engine/QLZantheEngineLifecycle.hpp"
#include "legacy/infrastructure/transport/QLCredentials.hpp"
#include "legacy/infrastructure/transport/QLPRequestClient.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "interfaces/QLDeviceConfiguration.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "interfaces/QLPEnablementObserver.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLPLocationDelegate.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"
#include "platform/Battery.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"
#include "platform/SecretStore.hpp"
#include "platform/Timer.hpp"
#include "platform/UrlOpener.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/UserNotices.hpp"

namespace zanthe {

class DataController;
class QLBeaconCheckOutManager;
class QLBeaconTracker;
class QLCoreLocationBeaconSensor;
class QLCoreLocationHeadingSensor;
class QLCoreLocationRegionMonitoringSensor;
class QLCoreLocationSensor;
class QLDevice;
class QLLocationManagerProxyDelegate;
class QLNativeFenceTracker;
class QLRequisitionController;
class QLRuleEvaluator;
class QLRuleFenceCheckOutManager;
class QLRuleFenceTracker;
class QLTaskSchedule;
class QLUIKitBatterySensor;
class Pagination;
class SignalGraph;
class TriggerNotificationManager;

// What the engine is built from. Every member has a default (see `defaultEnvironment`), so a host
// sets only what differs.
struct QLZantheEngineEnvironment {
  // Private folder (made 0700) for the store, the rules, user defaults and secrets unless those
  // are given. The session log goes to the Documents folder (QLAppendLogToFile.hpp), also 0700.
  std::filesystem::path dataDirectory;
  // The host's main queue, which the host pumps; delegate calls and platform calls run there.
  std::shared_ptr<Executor> mainQueue;
  // The clock and timers are kept for the process with the engine's store (deliveries may finish
  // after the engine has gone), so they must not be borrowed from an owner that dies earlier.
  std::shared_ptr<const Clock> clock;
  std::shared_ptr<TimerService> timers;
  // The platform location manager (the simulator in tests and in the example host).
  std::shared_ptr<LocationManager> locationManager;
  // The battery the battery sensor reads; null: Battery::shared().
  std::shared_ptr<Battery> battery;
  std::shared_ptr<UserDefaults> userDefaults;
  std::shared_ptr<SecretStore> secretStore;
  // PEM file of the certificate authorities trusted for every HTTPS exchange (a test CA); none:
  // the system's store. Verification is always on.
  std::optional<std::string> trustAnchorsFile;
  // The global configuration endpoint used when the host names none. It carries the API key, so
  // it must be https (plain http only for a loopback host).
  std::string globalConfigurationUrl;
  // The host application's information dictionary ("UIBackgroundModes" and the device-profile
  // keys are read from it); empty: the bundle information of platform/.
  nlohmann::json hostInfo = nlohmann::json::object();
  // The device whose sensors the engine reads (see QLDevice): "QLZantheDeviceProfileNormal", the
  // platform's through `locationManager`; or, for testing, "QLZantheDeviceProfileRemote" and
  // "QLZantheDeviceProfileRemoteEnergyTest", whose positions and region hits come from the remote
  // sensor host that `hostInfo` names ("QLZantheDeviceRemoteHostName", default "127.0.0.1";
  // "QLZantheDeviceRemotePort", default 6868). A remote profile is honoured only with
  // `deviceProfileSettings.remoteProfilesEnabled` (else the platform's sensors are used and a line
  // says so); any other identifier fails `create`.
  std::string deviceProfileIdentifier{toString(QLDeviceProfileKind::normal)};
  QLDeviceProfile::Settings deviceProfileSettings;
  // Whether location updates may run while the application is in the background.
  std::function<bool()> isBackgroundLocationUpdateEnabled;
  // Whether the host restarts the framework itself on a relaunch.
  bool appHasImplementedAppRestart = false;
  // Whether the system is in low-power mode (none: never).
  std::function<bool()> isLowPowerModeEnabled;
  // Where rule sets come from; null: the rule-set request of the older transport over the
  // session's request client.
  std::shared_ptr<QLPRulesDownloader> rulesDownloader;
  // What the rules' message and URL actions show the user (alerts, local notifications) and
  // where the application's state is read; null: each notice becomes a line of the engine's log
  // (as LinuxUserNotices writes it), with the application in the background exactly while the
  // context says so.
  std::shared_ptr<UserNotices> userNotices;
  // Opens the URLs of URL actions; null: an opener that opens none (each is logged as not
  // opened).
  std::shared_ptr<UrlOpener> urlOpener;
  // Whether local notifications may be shown (off: their text is logged instead); none: unless
  // the host information's "QLZantheLocalNotificationEnabled" is false.
  std::function<bool()> isLocalNotificationEnabled;
  // For tests that end the process around a check-in's commit: called on the engine's queue just
  // before the store transaction of a check-in and just after it committed
  // (QLTriggerCheckInRecorder::kBeforeCommit, kAfterCommit); none: nothing is called.
  std::function<void(std::string_view moment)> checkInCommitPoint;
};

class QLZantheEngine final : public QLZantheEngineLifecycle,
                             public QLPEnablementObserver,
                             public QLPLocationPoller,
                             public std::enable_shared_from_this<QLZantheEngine> {
 public:
  using Environment = QLZantheEngineEnvironment;
  using Rules = QLRuleSet::Rules;

  static constexpr const char* kAuthenticationStateKey = "authenticationState";
  static constexpr const char* kNativeModeLine = "SDK is in Native Mode";
  static constexpr const char* kNormalModeLine = "SDK is in Normal Mode";
  static constexpr const char* kRulesetEndLine = "SDK_Ruleset_End";
  static constexpr const char* kNormalProviderLine = "Swapped in Normal SDK dependency provider";
  static constexpr const char* kNativeProviderLine = "Swapped in Native SDK dependency provider";
  static constexpr const char* kNativeToNormalLine = "SDK_Mode_Switch, Native to Normal";
  static constexpr const char* kNormalToNativeLine = "SDK_Mode_Switch, Normal to Native";
  static constexpr const char* kSwitchedToNormalLine = "Location Engine Switched to QL Mode";
  static constexpr const char* kSwitchedToNativeLine = "Location Engine Switched to Native Mode";
  static constexpr const char* kBackgroundModesKey = "UIBackgroundModes";
  static constexpr const char* kBackgroundModeLocation = "location";
  static constexpr const char* kBackgroundModeWarning =
      "Quillon Zanthe SDK: WARNING Location Update in Background mode is Disabled - For SDK to "
      "operate in background mode, you will need to have UIBackgroundModes key (with the location "
      "value) in your application's Info.plist file";
  static constexpr const char* kDefaultTriggerEngineText = "QL";
  // Host information keys: the local-notification switch (a Boolean) and the application's name
  // in the URL action's notification.
  static constexpr const char* kLocalNotificationEnabledKey = "QLZantheLocalNotificationEnabled";
  static constexpr const char* kDisplayNameKey = "CFBundleDisplayName";
  // Error domain of the engine's own refusals (an endpoint that may not carry the API key).
  static constexpr const char* kErrorDomain = "QLZantheEngine";
  static constexpr int kInsecureEndpoint = 1;
  static constexpr int kUnknownDeviceProfile = 2;

  // The environment a process gets when the host installs none: data under
  // $XDG_DATA_HOME/QLZantheSDK (or ~/.local/share/QLZantheSDK), MainQueue::shared(), the system
  // clock and timers, a location manager that reports no fixes until the host feeds it, file
  // user defaults and secret store in the data folder, the system's trust store, the built-in
  // global configuration URL and the bundle information of platform/.
  static Environment defaultEnvironment();
  // Whether the host's information leaves local notifications on: unless its
  // kLocalNotificationEnabledKey is false.
  static bool localNotificationsEnabledIn(const nlohmann::json& hostInfo);
  // Whether the host's information lists kBackgroundModeLocation under kBackgroundModesKey.
  static bool hasBackgroundLocationModeIn(const nlohmann::json& hostInfo);

  // Builds and configures an engine (on the engine queue, waiting for it). Fails when the data
  // folder or the store cannot be opened, or the device profile is unknown. Unset members of
  // `environment` take their defaults.
  static std::expected<std::shared_ptr<QLZantheEngine>, Error> create(Environment environment);

  // The process-wide engine, made on first use from the installed environment (or the default
  // one). REQUIRES: the environment opens (else std::runtime_error).
  static QLZantheEngine& instance();
  static std::shared_ptr<QLZantheEngine> sharedInstance();
  // Installs the environment of `instance`; false (and nothing changes) once it has been made.
  static bool installEnvironment(Environment environment);

  ~QLZantheEngine() override;
  QLZantheEngine(const QLZantheEngine&) = delete;
  QLZantheEngine& operator=(const QLZantheEngine&) = delete;

  const Environment& environment() const;

  // Switching on keeps the observations; switching off ends them.
  void start();
  void stop();
  void setEnabled(bool enabled);
  bool enabled() const;

  // Session. Authentication and log-out run on the engine queue. An endpoint that would carry the
  // API key over plain http to a host other than loopback fails authentication (the session
  // delegate hears authenticationFailedWithError, the state stays 0). Log-out also removes the
  // framework's region-monitoring and beacon regions.
  void authenticateWithCredentials(const QLCredentials& credentials);
  void logOut();
  void logOutWithError(const Error& error);
  std::optional<QLCredentials> credentials() const;
  std::int64_t authenticationState() const;
  // The engine's own authentication state: assigned on the main queue after the engine has
  // reconfigured for a change; `authenticationStateChanging` is true between the two.
  QLObservableProperty<std::int64_t>& authenticationStateProperty();
  QLObservableProperty<bool>& authenticationStateChanging();

  // The global configuration endpoint for the next authentication (empty: the environment's).
  void setGlobalUrl(std::string url);
  std::string globalUrl() const;
  void setEndpointAddress(const QLHTTPTransportServerAddressImpl& address);
  std::optional<QLHTTPTransportServerAddressImpl> endpointAddress() const;
  std::optional<Url> endpointUrl() const;

  // QLPLocationPoller: forwarded to the location poller.
  std::optional<Location> pollCurrentLocationToAccuracy(double accuracy) override;
  PollToken beginPollCurrentLocationToAccuracy(
      double accuracy, std::function<void(const Location&)> handler) override;
  void cancelPoll(PollToken token) override;

  // The host's delegates, held strongly.
  void setZantheDelegate(std::shared_ptr<QLPLocationDelegate> locationDelegate,
                         std::shared_ptr<QLPSessionDelegate> sessionDelegate);
  void setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate);
  std::shared_ptr<QLPLocationDelegate> locationDelegate() const;
  void setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate);
  std::shared_ptr<QLPSessionDelegate> sessionDelegate() const;

  // The host's metadata, carried by every trigger notification posted from now on (stored ones
  // keep the metadata they were made with). The caller checks its bounds.
  void setCustomEventMetaData(std::map<std::string, std::string> metaData);
  std::map<std::string, std::string> customEventMetaData() const;

  // The rule set that holds the zone's rules; null when none does.
  std::shared_ptr<const QLRuleSet> ruleSetForZone(const std::string& zoneId) const;
  void createZonesByRule(const std::shared_ptr<const QLRuleSet>& ruleSet);
  // The zones of the provider's current rule set.
  std::set<QLZoneInfo> zoneInfos() const;

  // 0 the default engine, 1 the native engine.
  void setLocationEngineTo(std::int64_t triggerEngine);
  bool isTriggerEngineHybrid() const;
  bool appHasImplementedAppRestart() const;

  // QLPEnablementObserver: evaluates rules switched on at once, on the engine queue.
  void enablementOfRules(const Rules& rules, bool enabled) override;

  // QLZantheEngineLifecycle
  void applicationEnterForeground() override;
  void applicationEnterBackground() override;
  void applicationDidBecomeActive() override;
  void applicationWillResignActive() override;
  void applicationWillTerminate() override;
  void applicationLaunchedDueToLocation() override;
  void refreshKeepAliveLocationRequirement(bool required) override;
  void refreshLocationProcessModeRequirement(bool required) override;
  void refreshScheduleEnabled(bool enabled) override;

  // Refreshes: each user-intervention refresh tells the location delegate (when it implements
  // the message) on the main queue whenever the verdict changes.
  void refreshRequiresUserInterventionForLocationServices();
  void refreshRequiresUserInterventionForBluetooth();
  void refreshRequiresUserInterventionForPowerMode();
  void didChangePowerMode();
  void refreshNativeFenceTrackerRequirement();
  void startNativeFenceTrackerRequirement();
  void stopNativeFenceTrackerRequirement();
  void startKeepAliveLocationRequirement();
  void stopKeepAliveLocationRequirement();
  void startLocationProcessModeRequirement();
  void stopLocationProcessModeRequirement();
  void refreshDependencyProviderForRulesEvaluator();
  // true detaches the engine from the current rule set state, false attaches it.
  void refreshObservingRuleSetState(bool detach);
  // Region monitoring around the current location, so the platform relaunches the application.
  void monitorRegionAndStartSignificantLocationService();

  // The last device configuration delivered with a rule set.
  QLDeviceConfiguration deviceConfiguration() const;
  // Set from the device configuration; the delegate bridge filters fixes while it is true.
  QLObservableProperty<bool>& filteringEnabled();

  // Components, for the public manager, the application hooks and tests.
  std::shared_ptr<QLZantheAPIRuleSetProvider> ruleSetProvider() const;
  std::shared_ptr<QLRuleEvaluator> rulesEvaluator() const;
  std::shared_ptr<QLRuleFenceCheckOutManager> fenceCheckOutManager() const;
  std::shared_ptr<QLBeaconCheckOutManager> beaconCheckOutManager() const;
  std::shared_ptr<QLRuleFenceTracker> fenceTracker() const;
  std::shared_ptr<QLNativeFenceTracker> nativeFenceTracker() const;
  std::shared_ptr<QLBeaconTracker> beaconTracker() const;
  // Holds the heading and battery sensors while an enabled rule's filters need their values.
  std::shared_ptr<QLRequisitionController> requisitionController() const;
  // Null while not authenticated.
  std::shared_ptr<TriggerNotificationManager> triggerNotificationManager() const;
  std::shared_ptr<QLTaskSchedule> schedule() const;
  std::shared_ptr<SignalGraph> signalGraph() const;
  // The zone paginator of the product API the last authentication found; nullptr before.
  std::shared_ptr<Pagination> pagination() const;
  std::shared_ptr<QLPSessionManager> sessionManager() const;
  std::shared_ptr<QLPRequestClient> requestClient() const;
  DataController& dataController() const;
  QLLocationPoller& locationPoller() const;
  // The device the profile chose: the host's platform sensors, or a remote host's. Positions
  // (trackers, check-out managers, rule criteria, zone downloads) come from its location sensor;
  // the platform sensors below still carry the requirements, the beacons and the bridge.
  std::shared_ptr<QLDevice> device() const;
  // The platform sensors and the bridge installed as the location manager's delegate.
  std::shared_ptr<QLCoreLocationSensor> locationSensor() const;
  std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionMonitoringSensor() const;
  std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor() const;
  // The platform's headings, which the check-out reports carry.
  std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor() const;
  std::shared_ptr<QLUIKitBatterySensor> batterySensor() const;
  std::shared_ptr<QLLocationManagerProxyDelegate> proxyDelegate() const;
  const std::shared_ptr<LocationManager>& locationManager() const;
  const std::shared_ptr<Executor>& mainQueue() const;

  struct State;

 private:
  explicit QLZantheEngine(Environment environment);
  std::expected<void, Error> configureEngine();

  // Observation handlers; each runs on the engine queue.
  void authenticationStateDidChange(std::int64_t was, std::int64_t is);
  void deviceConfigurationDidChange();
  void ruleSetDidChange(const std::shared_ptr<const QLRuleSet>& ruleSet);
  void authorizationStatusDidChange();
  void locationDidUpdate(const Location& fix);
  // What a fix tells the trackers and the check-out managers.
  void judgeLocation(const Location& fix);
  // Runs `judge` at once when the stored check-ins are restored, else holds it until they are.
  void judgeWhenRestored(std::function<void()> judge);
  // The managers' part of a rule-set hand-over: each forgets its check-outs and takes back the
  // stored ones the set still holds, the fence manager first.
  void restoreCheckInsOfFenceAndBeaconManagers(const std::shared_ptr<const QLRuleSet>& ruleSet);
  // After a hand-over of `ruleSet`: the check-ins count as restored when the session's recorder
  // was in place, and what was held is judged then, in order; no rule set drops it.
  void checkInsRestoredFor(const std::shared_ptr<const QLRuleSet>& ruleSet);
  static constexpr std::size_t kMaxHeldJudgements = 256;

  std::shared_ptr<TriggerNotificationManager> makeTriggerNotificationManager();
  // A paginator for the product API's host, switched on and given the last fix.
  void startPagination();
  // Stops the framework's region-monitoring and beacon regions.
  void cleanupRegions();
  void tellLocationDelegate(QLPLocationDelegate::Method method,
                            std::function<void(QLPLocationDelegate&)> message);
  static std::vector<std::string> zoneIdsOfRule(const QLRule& rule);
  static std::vector<QLZoneInfo> zoneInfosOfRule(const QLRule& rule);
  static std::set<QLZoneInfo> zoneInfosOf(const std::shared_ptr<const QLRuleSet>& ruleSet);

  std::unique_ptr<State> state_;
};

}  // namespace zanthe
