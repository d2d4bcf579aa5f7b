// QLLocationManager: the one object a host application talks to. It authenticates the framework
// with the host's API key, takes the host's delegates, answers the zones of the current rule set,
// lets the host disable zones, forwards push payloads, and carries custom metadata into every
// trigger event. It is also a LocationManager: a host may use it wherever the platform's location
// manager is expected, and its start and stop of updates become requirements on the framework's
// own sensors, so the host and the framework never undo each other's requests.
//
//   auto& manager = QLLocationManager::instance();   // once the main queue is pumped
//   manager.setZantheDelegate(myDelegate);           // check-ins, zones, session events
//   manager.authenticateWithApiKey("my-api-key");
//
// Platform. Before the first `instance()`, a host (or a test) installs what the process offers
// with `installEnvironment` (see Environment). `create` makes an independent manager with an
// engine of its own over an environment (tests do).
//
// Settings given by the host (Environment::settings): whether location updates may continue in
// the background and whether the framework may show local notifications. Unset ones are read
// from the host's information dictionary (Environment::platform.hostInfo, else
// BundleInfo::mainBundleInfo): background updates when its "UIBackgroundModes" array contains
// "location"; local notifications unless its "QLZantheLocalNotificationEnabled" is false.
//
// Threads: host calls may come from any thread (hosts use the main thread). Delegate callbacks
// always arrive on the main queue. Authentication and log-out run on the engine queue;
// requirement changes and zone suppression on the sensors queue; every call to the platform
// location manager on the main queue. `mutex_` guards the requirement tokens, the delegates and
// the custom metadata; the sensors guard themselves. The manager's sensors and bridge are the
// engine's when it has an engine; the heading sensor is the manager's own.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "interfaces/QLPLocationManagerSource.hpp"
#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "legacy/engine/QLCoreLocationHeadingSensor.hpp"
#include "legacy/engine/QLCoreLocationRegionMonitoringSensor.hpp"
#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "legacy/engine/QLLocationManagerEngine.hpp"
#include "legacy/engine/QLLocationManagerProxyDelegate.hpp"
#include "legacy/engine/QLNamedException.hpp"
#include "legacy/engine/QLZantheEngine.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"
#include "persistence/DataController.hpp"
#include "platform/Executor.hpp"
#include "platform/LocationManager.hpp"
#include "platform/Timer.hpp"
#include "zones/pagination/PushArea.hpp"

namespace zanthe {

class QLLocationManager final : public LocationManager,
                                public QLPAuthenticationStateProvider,
                                public QLPLocationManagerSource,
                                public std::enable_shared_from_this<QLLocationManager> {
 public:
  // The authorization level asked for when the host names none.
  static constexpr std::int64_t kDefaultAuthorizationLevel = 0;

  // Custom event metadata: at most this many entries, keys of 1 to kMaximumMetaDataKeyLength
  // bytes, values of at most kMaximumMetaDataValueLength bytes (all UTF-8 text).
  static constexpr std::size_t kMaximumMetaDataEntries = 20;
  static constexpr std::size_t kMaximumMetaDataKeyLength = 64;
  static constexpr std::size_t kMaximumMetaDataValueLength = 256;
  // The name of the exception `setCustomEventMetaData` raises for metadata outside those bounds.
  static constexpr const char* kInvalidMetaDataExceptionName =
      "QLInvalidCustomEventMetaDataException";

  // Host information dictionary keys.
  static constexpr const char* kBackgroundModesKey = QLZantheEngine::kBackgroundModesKey;
  static constexpr const char* kBackgroundModeLocation = QLZantheEngine::kBackgroundModeLocation;
  static constexpr const char* kLocalNotificationEnabledKey =
      QLZantheEngine::kLocalNotificationEnabledKey;

  // Log texts.
  static constexpr const char* kZoneAlreadyDisabled = "Zone already disabled, ignoring {}";
  static constexpr const char* kZoneAlreadyEnabled = "Zone already enabled, ignoring {}";
  static constexpr const char* kZoneNotAUuid = "Zone id is not a UUID, ignoring {}";
  static constexpr const char* kZoneNotInRuleSet =
      "Zone {} is in no current rule set; it is stored as disabled and applies once it is";
  static constexpr const char* kSyncTriggerLine = "SDK_RuleDownload_Triggered,Sync";
  static constexpr const char* kSyncCause = "sync";
  static constexpr const char* kInsecureEndpointReason =
      "The endpoint must be an https URL (http only for a loopback host)";

  using PushPayload = PushAreaData;
  using CustomEventMetaData = std::map<std::string, std::string>;

  struct Settings {
    std::optional<bool> backgroundLocationUpdates;
    std::optional<bool> localNotifications;
  };

  // What the manager and its engine run on. `platform` is the engine's environment: the
  // platform location manager (a LocationSimulator replaying a track, the gpsd one, ...), the
  // main queue the host pumps, clock and timers, the private data folder, trusted CAs, the
  // default global configuration URL, the host's information dictionary, and what the rules'
  // message and URL actions show and open (`userNotices`, `urlOpener`). Unset members take the
  // process's defaults (the shared main queue, the system timers, a simulator fed nothing, notices
  // written to the log, an opener that opens nothing, ...); an unset local-notification switch
  // follows `settings`.
  struct Environment {
    QLZantheEngineEnvironment platform;
    // Where requirement changes and zone suppression run; default the shared sensors queue.
    std::shared_ptr<Executor> sensorsQueue;
    // Where authentication and log-out run; default the engine queue (QLZantheQueue()).
    std::shared_ptr<Executor> engineQueue;
    // The store of disabled zones; default the engine's, without an engine the shared one.
    DataController* dataController = nullptr;
    Settings settings;
    // Builds the engine from `platform` once its defaults are filled in. Unset: the real engine
    // (the process-wide one for `instance()`, a new one for `create`). A maker that answers null
    // leaves the manager without an engine: authentication then fails at once with an error to
    // the session delegate.
    std::function<std::shared_ptr<QLLocationManagerEngine>(const QLZantheEngineEnvironment&)>
        makeEngine;
  };

  // Sets the environment the first `instance()` uses; later calls have no effect once the
  // instance exists (answers false then).
  static bool installEnvironment(Environment environment);

  // The process's manager. The first call makes it on the main queue: at once when called there
  // (or on the process's main thread while nobody pumps: it then pumps the main queue itself
  // until the manager is made), otherwise by waiting for the main queue to run it, so a first
  // call from another thread blocks until the host pumps.
  static QLLocationManager& instance();

  // An independent manager over `environment`, made on the caller's thread.
  static std::shared_ptr<QLLocationManager> create(Environment environment);
  ~QLLocationManager() override;

  // ---- Host-facing operations -------------------------------------------------------------

  void authenticateWithApiKey(const std::string& apiKey);
  void authenticateWithApiKey(const std::string& apiKey, std::int64_t authorizationLevel);
  // `endpointUrl`: the global configuration address that receives the key; it must be https
  // (http only for a loopback host), otherwise authentication fails with an error to the session
  // delegate and the state stays 0. An empty text uses the default address.
  void authenticateWithApiKey(const std::string& apiKey, std::int64_t authorizationLevel,
                              const std::string& endpointUrl);
  void logOut();

  // The host's delegate for both: check-ins, zones and user intervention, and session events.
  template <class Delegate>
  requires std::derived_from<Delegate, QLPLocationDelegate> &&
      std::derived_from<Delegate, QLPSessionDelegate>
  void setZantheDelegate(std::shared_ptr<Delegate> delegate) {
    setLocationDelegate(delegate);
    setSessionDelegate(delegate);
  }
  // Both delegates are held strongly until replaced.
  void setLocationDelegate(std::shared_ptr<QLPLocationDelegate> delegate);
  std::shared_ptr<QLPLocationDelegate> locationDelegate() const;
  void setSessionDelegate(std::shared_ptr<QLPSessionDelegate> delegate);
  std::shared_ptr<QLPSessionDelegate> sessionDelegate() const;

  // Both always raise "QLDeprecationException": the session delegate took their place.
  // Reasons: kAuthenticationDelegateDeprecated.
  static constexpr const char* kAuthenticationDelegateDeprecated =
      "authenticationDelegate is deprecated: use setSessionDelegate with a QLPSessionDelegate";
  [[deprecated("use sessionDelegate")]] std::shared_ptr<QLPSessionDelegate> authenticationDelegate()
      const;
  [[deprecated("use setSessionDelegate")]] void setAuthenticationDelegate(
      std::shared_ptr<QLPSessionDelegate> delegate);

  // 0 not authenticated, 1 authenticating, 2 authenticated: the engine's value. Observers are
  // told of every change of the engine's, on the thread that made it.
  QLObservableProperty<std::int64_t>& authenticationState() override { return authState_; }
  std::optional<QLCredentials> credentials() const override;

  // The zones of the current rule set; empty without one.
  std::set<QLZoneInfo> zoneInfos() const;
  // The installation reference as a UUID text.
  std::string installRef() const;
  static std::string sdkVersion();

  // Disables (true) or enables (false) a zone of the host's rule set. The request is kept in the
  // store, so it holds across restarts. An id that is not a UUID, or a zone outside the current
  // rule set, is logged; a disable of such a zone is not stored, an enable still removes the
  // stored entry. Runs later, on the store's queue and the sensors queue.
  void setZone(const std::string& zoneId, bool disableByApplication);
  // Waits for the store's answer (at most 3 s); false when the store does not answer or fails.
  // REQUIRES: not called from the store's queue (a store completion).
  bool isZoneDisabledByApplication(const std::string& zoneId);
  // The completion runs once, on the store's queue.
  void applicationContainsDisabledZone(const std::string& zoneId,
                                       std::function<void(bool)> completion);

  // A push payload: while authenticated, a payload of the framework's (one holding any key of
  // zones/pagination/PushArea.hpp: "meanLon<i>", "meanLat<i>", "radius<i>" for i 0 to 9) whose
  // circles touch the rule set's valid area downloads the rule set now. Circles whose numbers do
  // not read, are not finite or out of range, or whose radius is not above 0, are skipped with a
  // log line. Anything else is ignored.
  void notifyPushUpdateWithData(const PushPayload& payload);

  // Added to every trigger event the framework reports. Raises kInvalidMetaDataExceptionName for
  // metadata outside the bounds above; the previous metadata is kept then.
  void setCustomEventMetaData(CustomEventMetaData metaData);
  CustomEventMetaData customEventMetaData() const;

  bool isBackgroundLocationUpdateEnabled() const;
  bool isLocalNotificationEnabled() const;

  // ---- LocationManager ----------------------------------------------------------------------
  // The host's delegate goes into the bridge; the platform manager's delegate is always the
  // bridge, which keeps the framework's regions from the host.
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) override;
  std::shared_ptr<LocationManagerDelegate> delegate() const;

  // The host's accuracy wish (metres) as a requirement on the location sensor; the sensor runs
  // at the finest wish of all its users. `desiredAccuracy` answers the host's last wish.
  double desiredAccuracy() const override;
  void setDesiredAccuracy(double metres) override;
  // A requirement on the location sensor held for the host until stopUpdatingLocation; a second
  // start replaces it, a stop without a start releases nothing.
  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;
  // The same on the heading sensor.
  void startUpdatingHeading() override;
  void stopUpdatingHeading() override;
  // Whether the host holds a location requirement.
  bool isUpdatingLocation() const override;

  void startMonitoringSignificantLocationChanges() override;
  void stopMonitoringSignificantLocationChanges() override;

  double distanceFilter() const override;
  void setDistanceFilter(double metres) override;
  bool allowsBackgroundLocationUpdates() const override;
  void setAllowsBackgroundLocationUpdates(bool allowed) override;
  AuthorizationStatus authorizationStatus() const override;
  // QLPLocationManagerSource: what the trigger events' application state reports as the
  // location permission.
  int authorizationStatusRawValue() const override;
  std::optional<Location> location() const override;
  void startMonitoringForRegion(const Region& region) override;
  void stopMonitoringForRegion(const Region& region) override;
  void requestStateForRegion(const Region& region) override;
  // The host's own regions; the framework's are left out.
  std::vector<Region> monitoredRegions() const override;
  void startRangingBeaconsInRegion(const BeaconRegion& region) override;
  void stopRangingBeaconsInRegion(const BeaconRegion& region) override;
  std::vector<BeaconRegion> rangedRegions() const override;

  // ---- Used by the framework ----------------------------------------------------------------
  // Reach the platform manager itself, on the main queue; the sensors drive it through these.
  void setDesiredAccuracyInternal(double metres);
  double desiredAccuracyInternal() const;
  void startUpdatingLocationInternal();
  void startUpdatingLocationInternalOnMainThread();
  void stopUpdatingLocationInternal();
  void startUpdatingHeadingInternal();
  void stopUpdatingHeadingInternal();
  void authorizeCoreLocation();
  std::string authorizationStatusString() const;

  // Region housekeeping.
  static bool isInternalRegionMonitoringRegion(const Region& region);
  void cleanupRegionMonitoringRegions();
  void cleanupBeaconRegions();
  void cleanupAppRestartRegion();
  // Monitors a region around `location` whose exit relaunches the application.
  void enableAppRestartRegion(const Location& location);
  // One session-log line per circular region the platform monitors: identifier, latitude,
  // longitude, radius.
  void logCurrentRegisteredRegionMonitoringRegions() const;
  static constexpr const char* kRegisteredRegionLineFormat =
      "SDK_Registered_Region,{},{:.6f},{:.6f},{:.2f}";
  // The Linux location managers deliver every fix at once: there are no deferred updates.
  static bool deferredLocationUpdatesAvailable() { return false; }
  static constexpr const char* kAppRestartRegionIdentifier = "__QLAppRestartRegion";

  // Whether the bridge filters fixes: the device configuration's choice when the engine has one
  // (the engine sets it at every configuration), else the last set here.
  bool filteringEnabled() const;
  void setFilteringEnabled(bool enabled);

  const std::shared_ptr<QLCoreLocationSensor>& locationSensor() const { return locationSensor_; }
  const std::shared_ptr<QLCoreLocationHeadingSensor>& headingSensor() const {
    return headingSensor_;
  }
  const std::shared_ptr<QLCoreLocationRegionMonitoringSensor>& regionMonitoringSensor() const {
    return regionSensor_;
  }
  const std::shared_ptr<QLCoreLocationBeaconSensor>& beaconSensor() const { return beaconSensor_; }
  const std::shared_ptr<QLLocationManagerProxyDelegate>& proxyDelegate() const { return bridge_; }
  const std::shared_ptr<LocationManager>& platformManager() const { return platform_; }
  // Null when the environment made none.
  const std::shared_ptr<QLLocationManagerEngine>& zantheEngine() const { return engine_; }

 private:
  struct Private {};

 public:
  QLLocationManager(Private, Environment environment);

 private:
  void singletonInit();
  void observeEngine();
  void authenticateWithApiKeyInternal(const std::string& apiKey);
  void failAuthentication(const std::string& reason);
  void onMain(std::function<void(LocationManager&)> call);
  std::vector<QLCircle> pushCircles(const PushPayload& payload) const;

  Environment env_;
  DataController* store_ = nullptr;
  std::shared_ptr<LocationManager> platform_;
  std::shared_ptr<QLCoreLocationSensor> locationSensor_;
  std::shared_ptr<QLCoreLocationHeadingSensor> headingSensor_;
  std::shared_ptr<QLCoreLocationRegionMonitoringSensor> regionSensor_;
  std::shared_ptr<QLCoreLocationBeaconSensor> beaconSensor_;
  std::shared_ptr<QLLocationManagerProxyDelegate> bridge_;
  std::shared_ptr<QLLocationManagerEngine> engine_;
  std::shared_ptr<QLKVObservation> engineStateObservation_;
  QLObservableProperty<std::int64_t> authState_{QLPSessionManager::kAuthenticationStateKey, 0};

  mutable std::mutex mutex_;  // guards the fields below
  std::shared_ptr<QLRequirementToken> defaultRequestTokenLocation_;
  std::shared_ptr<QLRequirementToken> defaultRequestTokenHeading_;
  std::optional<double> desiredAccuracy_;
  std::shared_ptr<QLPLocationDelegate> locationDelegate_;
  std::shared_ptr<QLPSessionDelegate> sessionDelegate_;
  std::weak_ptr<LocationManagerDelegate> hostDelegate_;  // held by the bridge
  CustomEventMetaData customEventMetaData_;
  bool filteringEnabled_ = false;
};

}  // namespace zanthe
