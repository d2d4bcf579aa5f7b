// ZantheSDKContext: the one shared object of the newer layer: the identity of this installation
// and of the framework build, the endpoints, the running configuration, the trigger engine, the
// application state and the authorization level the host asked for.
//
//   auto context = ZantheSDKContext::shared();
//   double gps = context->configuration().fenceTrackerGpsAccuracyTriggerThreshold;
//
// Read `shared()` afresh at each use and never hold on to the instance. Safe from any thread:
// one mutex guards the stored properties, the running configuration is replaced whole (readers
// get a copy of one configuration, never a mix), and the installation reference is resolved once
// (a second mutex, held across the resolution, makes concurrent first readers wait for it).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/context/Configuration.hpp"
#include "core/context/SDKApplicationState.hpp"
#include "core/context/TriggerEngine.hpp"
#include "core/keychain/Keychain.hpp"
#include "interfaces/QLDeviceConfiguration.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Url.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class Logger;

class ZantheSDKContext {
 public:
  static constexpr const char* kSdkTypeUnknown = "unknown";
  static constexpr const char* kSdkTypeStatic = "static";
  static constexpr const char* kSdkTypeDynamic = "dynamic";
  // Standard-output line after the installation reference was written to the keychain: this,
  // then "not " when the write failed, then `kSavingInstallRefEnd`.
  static constexpr const char* kSavingInstallRefStart = "Saving installRef was ";
  static constexpr const char* kSavingInstallRefNot = "not ";
  static constexpr const char* kSavingInstallRefEnd = "succssful";

  // Where the context finds what it does not own. `system()` gives the real ones; tests replace
  // single members.
  struct Environment {
    // The keychain of the installation reference item.
    std::shared_ptr<Keychain> keychain;
    // The older layer's installation id: the "QLDeviceInstallationID" entry of its "QLDevice"
    // configuration store, when that entry is text.
    std::function<std::optional<std::string>()> legacyInstallationId;
    std::function<BundleInfo()> bundleInfo;
    std::function<std::string()> deviceModel;
    // Writes one line (without its newline) to the process's standard output.
    std::function<void(const std::string&)> printLine;

    static Environment system();
  };

  // The process-wide context, made on first use (once, also under concurrent first readers).
  static std::shared_ptr<ZantheSDKContext> shared();
  // Replaces the instance for all later readers. REQUIRES: context is not null.
  static void setShared(std::shared_ptr<ZantheSDKContext> context);

  ZantheSDKContext();
  explicit ZantheSDKContext(Environment environment);

  ZantheSDKContext(const ZantheSDKContext&) = delete;
  ZantheSDKContext& operator=(const ZantheSDKContext&) = delete;

  std::optional<std::string> applicationId() const;
  void setApplicationId(std::optional<std::string> value);
  std::optional<std::string> sdkVersion() const;
  void setSdkVersion(std::optional<std::string> value);
  std::string sdkType() const;
  void setSdkType(std::string value);
  std::optional<std::string> sdkBuild() const;
  void setSdkBuild(std::optional<std::string> value);

  // Resolved on the first read: the keychain item, else the older layer's installation id, else
  // a new random UUID; the result is written to the keychain in upper case (unless it came from
  // there) and kept until written or the process ends. Never fails.
  Uuid installRef() const;
  // Replaces the value in memory only; the keychain is not touched.
  void setInstallRef(Uuid value);

  std::string deviceType() const;
  void setDeviceType(std::string value);
  std::string globalUrl() const;
  void setGlobalUrl(std::string value);
  TriggerEngine triggerEngine() const;
  void setTriggerEngine(TriggerEngine value);
  std::optional<Url> notificationUrl() const;
  void setNotificationUrl(std::optional<Url> value);
  // The older layer's authorization level as its integer; 0 at creation.
  int requestAuthorizationLevelAtAuthentication() const;
  void setRequestAuthorizationLevelAtAuthentication(int value);
  SDKApplicationState applicationState() const;
  void setApplicationState(SDKApplicationState value);
  // Set by the host only; telemetry reads it.
  std::optional<std::string> testInstanceId() const;
  void setTestInstanceId(std::optional<std::string> value);

  // A copy of the running configuration, taken whole.
  Configuration configuration() const;
  // The running configuration itself, shared instead of copied: a decision that reads several
  // fields takes it once and sees one configuration throughout. A later `setConfiguration`
  // replaces the running one and leaves this one as it is. Never null.
  std::shared_ptr<const Configuration> configurationSnapshot() const;
  // Replaces the running configuration as a whole.
  void setConfiguration(Configuration value);

  // Takes version and build from a framework information dictionary: "CFBundleVersion" and
  // "CFBundleShortVersionString" when they are text, else none. Prints the dictionary as one
  // line first. Nothing happens for no dictionary.
  void loadInfoPlist(const std::optional<nlohmann::ordered_json>& dictionary);

  // Builds the running configuration from the older layer's device configuration and replaces
  // the current one; nothing else changes (the trigger engine mode included).
  void updateFromObjcConfiguration(const QLDeviceConfiguration& device);

 private:
  Uuid resolveInstallRef() const;

  const Environment environment_;
  const std::shared_ptr<Logger> logger_;

  mutable std::mutex mutex_;  // guards the fields below up to installRefMutex_
  std::optional<std::string> applicationId_;
  std::optional<std::string> sdkVersion_;
  std::string sdkType_ = kSdkTypeUnknown;
  std::optional<std::string> sdkBuild_;
  std::string deviceType_;
  std::string globalUrl_;
  TriggerEngine triggerEngine_ = TriggerEngine::ql;
  std::optional<Url> notificationUrl_;
  int requestAuthorizationLevelAtAuthentication_ = 0;
  SDKApplicationState applicationState_ = SDKApplicationState::foreground;
  std::optional<std::string> testInstanceId_;
  std::shared_ptr<const Configuration> configuration_;

  mutable std::mutex installRefMutex_;  // guards installRef_, held across its resolution
  mutable std::optional<Uuid> installRef_;
};

}  // namespace zanthe
