/*
 * Puts an authentication route and a rule-set reply onto a LocalBackend it does not own.
 * Authentication is computed per request by a handler, while the rule set is serialized once and
 * stored as a default reply. The backend must outlive this object, because the destructor calls it
 * to take the handler off.
 */
#include "testing/LegacyTransportBackend.hpp"

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/transport/QLTransportMessages.hpp"

namespace zanthe {

LegacyTransportBackend::LegacyTransportBackend(LocalBackend& backend,
                                               std::shared_ptr<const QLTypeRegistry> registry,
                                               std::string endpointPath)
    : backend_(backend),
      endpointPath_(std::move(endpointPath)),
      serializer_(std::make_unique<QLKorvaneStringConfiguration>(std::move(registry))) {
  // Registered in the constructor body, when the path and serializer are already built, since a
  // request may arrive at once.
  backend_.setHandler(authenticationPath(),
                      [this](const BackendRequest& request) { return authenticate(request); });
}

LegacyTransportBackend::~LegacyTransportBackend() {
  // An empty handler is skipped by the backend, so the path falls back to its default reply or
  // 404.
  backend_.setHandler(authenticationPath(), nullptr);
}

std::string LegacyTransportBackend::endpointUrl() const {
  return backend_.baseUrl() + endpointPath_;
}

void LegacyTransportBackend::acceptApiKey(const std::string& apiKey,
                                          const std::string& applicationId) {
  std::lock_guard lock(mutex_);
  apiKeys_[apiKey] = applicationId;
}

void LegacyTransportBackend::serveRuleSet(const QLObjectPtr& graph) {
  auto text = serializer_->notationStringForObject(graph);
  // A graph that cannot be serialized is served as an empty body with status 200.
  backend_.setDefaultReply(ruleSetPath(), BackendReply{.body = text.value_or("")});
}

void LegacyTransportBackend::redirect(const std::string& path, int status,
                                      const std::string& location) {
  // Scripted replies are used up before handlers and defaults, so one redirect answers one request
  // and the path then behaves as before.
  backend_.script(
      path, {BackendReply{.status = status, .body = "", .headers = {{"Location", location}}}});
}

BackendReply LegacyTransportBackend::authenticate(const BackendRequest& request) {
  auto object = serializer_->objectForNotationString(request.body);
  // Text that does not parse and a graph whose root is another class both end as null, and so as
  // 400.
  auto asked =
      object ? std::dynamic_pointer_cast<QLAuthenticationRequest>(objectOf(*object)) : nullptr;
  if (!asked) return BackendReply{.status = 400, .body = ""};
  QLObjectPtr reply;
  {
    // Held only for the key lookup, since acceptApiKey may run on another thread; serializing
    // happens after it is released.
    std::lock_guard lock(mutex_);
    if (auto found = apiKeys_.find(asked->apiKey); found != apiKeys_.end()) {
      auto success = std::make_shared<QLAuthenticationSuccessResponse>();
      success->applicationId = found->second;
      reply = success;
    } else {
      auto denied = std::make_shared<QLAuthenticationDeniedResponse>();
      denied->reason = kDeniedReason;
      reply = denied;
    }
  }
  auto text = serializer_->notationStringForObject(reply);
  if (!text) return BackendReply{.status = 500, .body = ""};
  return BackendReply{.body = *text};
}

}  // namespace zanthe
