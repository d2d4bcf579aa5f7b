#include "core/context/ZantheSDKContext.hpp"

#include <cstdio>

#include "core/context/DeviceConfigurationImport.hpp"
#include "core/context/DeviceModel.hpp"
#include "core/context/QLConfiguration.hpp"
#include "core/context/ZantheSDKConstants.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

std::shared_ptr<ZantheSDKContext> makeDefaultContext() {
  return std::make_shared<ZantheSDKContext>();
}

// Never destroyed: background queues may still read the context while the process runs its exit
// handlers.
internal::SharedSlot<ZantheSDKContext>& sharedSlot() {
  return internal::SharedSlot<ZantheSDKContext>::leaked<&makeDefaultContext>();
}

std::optional<std::string> textValue(const nlohmann::ordered_json& dictionary, const char* key) {
  if (!dictionary.is_object()) return std::nullopt;
  auto it = dictionary.find(key);
  if (it == dictionary.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

ZantheSDKContext::Environment ZantheSDKContext::Environment::system() {
  Environment environment;
  environment.keychain = std::make_shared<Keychain>();
  environment.legacyInstallationId = []() -> std::optional<std::string> {
    auto store = QLConfiguration::configurationWithSuffix(QLConfiguration::kDeviceSuffix);
    auto value = store->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  };
  environment.bundleInfo = [] { return BundleInfo::current(); };
  environment.deviceModel = [] { return deviceModelName(); };
  environment.printLine = [](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  return environment;
}

std::shared_ptr<ZantheSDKContext> ZantheSDKContext::shared() {
  return sharedSlot().get();
}

void ZantheSDKContext::setShared(std::shared_ptr<ZantheSDKContext> context) {
  sharedSlot().set(std::move(context));
}

ZantheSDKContext::ZantheSDKContext() : ZantheSDKContext(Environment::system()) {}

ZantheSDKContext::ZantheSDKContext(Environment environment)
    : environment_(std::move(environment)), logger_(LogFactory::create("ZantheSDKContext")) {
  deviceType_ = environment_.deviceModel ? environment_.deviceModel() : std::string();
  globalUrl_ = ZantheSDKConstants::defaultGlobalUrl();
  configuration_ = std::make_shared<const Configuration>(Configuration::defaultConfiguration());

  const BundleInfo bundle = environment_.bundleInfo ? environment_.bundleInfo() : BundleInfo{};
  switch (bundle.packaging) {
    case BundlePackaging::resourceBundle:
      // Static packaging counts even when its dictionary could not be read.
      loadInfoPlist(bundle.frameworkInfo);
      setSdkType(kSdkTypeStatic);
      break;
    case BundlePackaging::frameworkBundle:
      if (bundle.frameworkInfo) {
        loadInfoPlist(bundle.frameworkInfo);
        setSdkType(kSdkTypeDynamic);
      }
      break;
    case BundlePackaging::none:
      break;
  }
}

std::optional<std::string> ZantheSDKContext::applicationId() const {
  std::lock_guard lock(mutex_);
  return applicationId_;
}
void ZantheSDKContext::setApplicationId(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  applicationId_ = std::move(value);
}

std::optional<std::string> ZantheSDKContext::sdkVersion() const {
  std::lock_guard lock(mutex_);
  return sdkVersion_;
}
void ZantheSDKContext::setSdkVersion(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  sdkVersion_ = std::move(value);
}

std::string ZantheSDKContext::sdkType() const {
  std::lock_guard lock(mutex_);
  return sdkType_;
}
void ZantheSDKContext::setSdkType(std::string value) {
  std::lock_guard lock(mutex_);
  sdkType_ = std::move(value);
}

std::optional<std::string> ZantheSDKContext::sdkBuild() const {
  std::lock_guard lock(mutex_);
  return sdkBuild_;
}
void ZantheSDKContext::setSdkBuild(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  sdkBuild_ = std::move(value);
}

Uuid ZantheSDKContext::installRef() const {
  std::lock_guard lock(installRefMutex_);
  if (!installRef_) installRef_ = resolveInstallRef();
  return *installRef_;
}

void ZantheSDKContext::setInstallRef(Uuid value) {
  std::lock_guard lock(installRefMutex_);
  installRef_ = value;
}

Uuid ZantheSDKContext::resolveInstallRef() const {
  const std::shared_ptr<Keychain>& keychain = environment_.keychain;
  if (keychain) {
    if (auto stored = keychain->get(KeychainKeys::installRef)) {
      if (auto uuid = Uuid::fromString(*stored)) return *uuid;
    }
  }
  std::string candidate;
  if (environment_.legacyInstallationId) {
    candidate = environment_.legacyInstallationId().value_or("");
  }
  const Uuid resolved = Uuid::fromString(candidate).value_or(Uuid::random());
  const bool saved = keychain && keychain->set(resolved.toString(), KeychainKeys::installRef);
  if (environment_.printLine) {
    environment_.printLine(std::string(kSavingInstallRefStart) +
                           (saved ? "" : kSavingInstallRefNot) + kSavingInstallRefEnd);
  }
  return resolved;
}

std::string ZantheSDKContext::deviceType() const {
  std::lock_guard lock(mutex_);
  return deviceType_;
}
void ZantheSDKContext::setDeviceType(std::string value) {
  std::lock_guard lock(mutex_);
  deviceType_ = std::move(value);
}

std::string ZantheSDKContext::globalUrl() const {
  std::lock_guard lock(mutex_);
  return globalUrl_;
}
void ZantheSDKContext::setGlobalUrl(std::string value) {
  std::lock_guard lock(mutex_);
  globalUrl_ = std::move(value);
}

TriggerEngine ZantheSDKContext::triggerEngine() const {
  std::lock_guard lock(mutex_);
  return triggerEngine_;
}
void ZantheSDKContext::setTriggerEngine(TriggerEngine value) {
  std::lock_guard lock(mutex_);
  triggerEngine_ = value;
}

std::optional<Url> ZantheSDKContext::notificationUrl() const {
  std::lock_guard lock(mutex_);
  return notificationUrl_;
}
void ZantheSDKContext::setNotificationUrl(std::optional<Url> value) {
  std::lock_guard lock(mutex_);
  notificationUrl_ = std::move(value);
}

int ZantheSDKContext::requestAuthorizationLevelAtAuthentication() const {
  std::lock_guard lock(mutex_);
  return requestAuthorizationLevelAtAuthentication_;
}
void ZantheSDKContext::setRequestAuthorizationLevelAtAuthentication(int value) {
  std::lock_guard lock(mutex_);
  requestAuthorizationLevelAtAuthentication_ = value;
}

SDKApplicationState ZantheSDKContext::applicationState() const {
  std::lock_guard lock(mutex_);
  return applicationState_;
}
void ZantheSDKContext::setApplicationState(SDKApplicationState value) {
  std::lock_guard lock(mutex_);
  applicationState_ = value;
}

std::optional<std::string> ZantheSDKContext::testInstanceId() const {
  std::lock_guard lock(mutex_);
  return testInstanceId_;
}
void ZantheSDKContext::setTestInstanceId(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  testInstanceId_ = std::move(value);
}

Configuration ZantheSDKContext::configuration() const {
  return *configurationSnapshot();
}

std::shared_ptr<const Configuration> ZantheSDKContext::configurationSnapshot() const {
  std::lock_guard lock(mutex_);
  return configuration_;
}

void ZantheSDKContext::setConfiguration(Configuration value) {
  auto next = std::make_shared<const Configuration>(std::move(value));
  std::lock_guard lock(mutex_);
  configuration_ = std::move(next);
}

void ZantheSDKContext::loadInfoPlist(const std::optional<nlohmann::ordered_json>& dictionary) {
  if (!dictionary) return;
  // A host-supplied dictionary may hold texts that are not UTF-8: print U+FFFD rather than throw.
  if (environment_.printLine) {
    environment_.printLine(
        dictionary->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  auto build = textValue(*dictionary, BundleInfo::kBuildKey);
  auto version = textValue(*dictionary, BundleInfo::kVersionKey);
  std::lock_guard lock(mutex_);
  sdkBuild_ = std::move(build);
  sdkVersion_ = std::move(version);
}

void ZantheSDKContext::updateFromObjcConfiguration(const QLDeviceConfiguration& device) {
  setConfiguration(configurationFromDevice(device, *logger_));
}

}  // namespace zanthe
