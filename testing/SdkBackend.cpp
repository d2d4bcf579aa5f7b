#include "testing/SdkBackend.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "legacy/infrastructure/transport/QLTransportMessages.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"
#include "testing/LegacyTransportBackend.hpp"

namespace zanthe {

namespace {

std::shared_ptr<const QLTypeRegistry> transportRegistry() {
  static const std::shared_ptr<const QLTypeRegistry> registry = [] {
    auto builder = QLTypeRegistry::builder();
    QLRegisterTransportClasses(builder);
    return builder.build();
  }();
  return registry;
}

std::string textAt(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace

std::unique_ptr<SdkBackend> SdkBackend::start(Options options) {
  std::unique_ptr<SdkBackend> rig(new SdkBackend());
  rig->apiKey_ = std::move(options.apiKey);
  rig->backend_ = LocalBackend::start(std::move(options.tls));
  if (!rig->backend_) return nullptr;
  // An empty endpoint path puts the transport's routes beside the product API's.
  rig->transport_ =
      std::make_unique<LegacyTransportBackend>(*rig->backend_, transportRegistry(), "");
  rig->transport_->acceptApiKey(rig->apiKey_, options.applicationId);
  rig->deviceConfiguration_ = QLDeviceConfiguration{
      .checkoutDistanceAccuracy = options.checkoutDistance,
      .triggerEngine = "QL",
      .applicationLoggingEnabled = options.sessionLogging,
      .telemetry = QLTelemetryConfiguration{.telemetryLoggingEnabled = true,
                                            .telemetryEndpoint = rig->telemetryUrl()},
  };
  const nlohmann::json record = {
      {"apiKey", rig->apiKey_},
      {"projectId", nullptr},
      {"zantheApiUrl", rig->productApiUrl()},
      {"notificationUrl", rig->notificationUrl()},
  };
  rig->backend_->serveGlobalConfig(rig->apiKey_, record.dump());
  return rig;
}

SdkBackend::~SdkBackend() {
  // The transport's handler must go before the server it is registered on.
  if (backend_) backend_->stop();
  transport_.reset();
}

void SdkBackend::servePage(const std::string& page) {
  backend_->servePage(page);
}

void SdkBackend::serveRuleSetNotation(const std::string& notation) {
  const QLNotationRuleSetSerializer serializer;
  std::string body = notation;
  if (auto rules = serializer.decode(notation)) {
    const QLRulesResponse response(
        std::move(*rules), std::make_shared<const QLDeviceConfiguration>(deviceConfiguration_));
    if (auto text = serializer.encodeResponse(response)) body = std::move(*text);
  }
  backend_->setDefaultReply(kRuleSetPath, BackendReply{.body = std::move(body)});
}

std::optional<ReceivedTriggerNotification> SdkBackend::notificationIn(
    const BackendRequest& request) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  ReceivedTriggerNotification notification{.triggerChainId = textAt(body, "triggerChainId"),
                                           .notificationType = textAt(body, "notificationType")};
  if (notification.triggerChainId.empty()) return std::nullopt;
  if (const auto zone = body.find("zoneInfo"); zone != body.end()) {
    notification.zoneId = textAt(*zone, "id");
    notification.zoneName = textAt(*zone, "name");
  }
  if (const auto events = body.find("triggerEvents"); events != body.end() && events->is_array()) {
    for (const auto& event : *events) {
      notification.eventTypes.push_back(textAt(event, "eventType"));
      notification.fenceIds.push_back(textAt(event, "fenceId"));
      notification.fenceNames.push_back(textAt(event, "fenceName"));
      notification.eventTimes.push_back(textAt(event, "eventTime"));
    }
  }
  notification.deliveries = 1;
  return notification;
}

std::vector<ReceivedTriggerNotification> SdkBackend::triggerEventNotifications() const {
  std::vector<ReceivedTriggerNotification> out;
  for (const auto& request : eventRequests()) {
    auto notification = notificationIn(request);
    if (!notification) continue;
    auto known = std::find_if(out.begin(), out.end(), [&](const auto& seen) {
      return seen.triggerChainId == notification->triggerChainId &&
             seen.notificationType == notification->notificationType;
    });
    if (known != out.end()) {
      ++known->deliveries;
      continue;
    }
    out.push_back(std::move(*notification));
  }
  return out;
}

std::vector<BackendRequest> SdkBackend::eventRequests(std::size_t from) const {
  return backend_->received(LocalBackend::kEventPath, from);
}

std::vector<BackendRequest> SdkBackend::authenticationRequests() const {
  return backend_->received(kAuthenticationPath);
}

std::vector<BackendRequest> SdkBackend::ruleSetRequests() const {
  return backend_->received(kRuleSetPath);
}

std::vector<BackendRequest> SdkBackend::pageRequests() const {
  return backend_->received(LocalBackend::kPagePath);
}

std::vector<BackendRequest> SdkBackend::telemetryRequests() const {
  return backend_->received(LocalBackend::kTelemetryPath);
}

std::vector<BackendRequest> SdkBackend::globalConfigRequests() const {
  return backend_->received(LocalBackend::kConfigPathPrefix + apiKey_ + ".json");
}

}  // namespace zanthe
