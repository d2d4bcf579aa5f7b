// LegacyTransportBackend: the older transport's routes on a LocalBackend: authentication and the
// rule-set download, both read and written in the object-graph notation by the project's own
// serializer, under an endpoint path such as "/zantheapi-v1".
//
//   LegacyTransportBackend legacy(*backend, registry, "/zantheapi-v1");
//   legacy.acceptApiKey("key-1", "app-1");
//   legacy.serveRuleSet(ruleSetGraph);
//   legacy.redirect("/zantheapi-v1/authenticate", 308, backend->baseUrl() + "/v2/authenticate");
//
// An unknown API key is answered with a denial, a body the serializer cannot read with 400.
// The registry must hold the transport's classes (and those of the served rule set).
// Threads: the routes run on the backend's threads; `mutex_` guards the accepted keys.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe {

class QLKorvaneStringConfiguration;

class LegacyTransportBackend {
 public:
  static constexpr const char* kDeniedReason = "Unknown API key";

  LegacyTransportBackend(LocalBackend& backend, std::shared_ptr<const QLTypeRegistry> registry,
                         std::string endpointPath);
  ~LegacyTransportBackend();

  // The endpoint on the backend, e.g. "http://127.0.0.1:<port>/zantheapi-v1".
  std::string endpointUrl() const;
  std::string authenticationPath() const { return endpointPath_ + "/authenticate"; }
  std::string ruleSetPath() const { return endpointPath_ + "/ruleset"; }

  void acceptApiKey(const std::string& apiKey, const std::string& applicationId);
  // Answers the rule-set download with `graph` in the notation.
  void serveRuleSet(const QLObjectPtr& graph);
  // The next request of `path` is answered with `status` and "Location: <location>".
  void redirect(const std::string& path, int status, const std::string& location);

 private:
  BackendReply authenticate(const BackendRequest& request);

  LocalBackend& backend_;
  const std::string endpointPath_;
  const std::unique_ptr<QLKorvaneStringConfiguration> serializer_;
  std::mutex mutex_;  // guards apiKeys_
  std::map<std::string, std::string> apiKeys_;
};

}  // namespace zanthe
