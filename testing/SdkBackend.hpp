// SdkBackend: everything the SDK talks to, for one API key, on one LocalBackend (127.0.0.1 and an
// ephemeral port): the global configuration record, which points the product API (zone pages and
// the older transport's authentication and rule-set download) and the event API at this same
// server; the telemetry endpoint; and a record of what arrived.
//
//   auto rig = SdkBackend::start({.apiKey = "example-key"});
//   rig->servePage(pageJson);
//   rig->serveRuleSetNotation(notationText);        // a QLRuleSet graph in the notation
//   ZantheSDKContext::shared()->setGlobalUrl(rig->globalUrl());
//   ... rig->triggerEventNotifications() ...        // each one once, with how often it came
//
// Routes, relative to `baseUrl()`:
//   GET  /config/<apiKey>.json   the global configuration record
//   POST /authenticate           older transport authentication (only `apiKey` is accepted)
//   POST /ruleset                older transport rule-set download
//   GET|POST /zonesAtGeometry    zone pages
//   POST /events                 trigger-event notifications (answered 200)
//   POST /telemetry              telemetry envelopes (answered {"status":"ok"})
//
// The rule set goes out as a rules response with the rig's device configuration
// (`deviceConfiguration`): the framework's own trigger engine ("QL"), telemetry logging on and
// uploading to this rig's telemetry route, session logging as `Options::sessionLogging` says, and
// nothing else, so every threshold keeps its default. The rig reads and writes the notation with
// the rule model's classes, so a program using it links legacy/rules. Threads: the routes run on
// the backend's threads; every member may be called from any thread (the LocalBackend's mutex
// guards what it records; the rig keeps no other state that changes after `start`).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/QLDeviceConfiguration.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe {

class LegacyTransportBackend;

// One trigger-event notification as the event API received it. Retries of a notification carry
// the same chain id and type, so `deliveries` counts how often it arrived.
struct ReceivedTriggerNotification {
  std::string triggerChainId;
  std::string notificationType;
  std::string zoneId;
  std::string zoneName;
  // Of the notification's trigger events, in order.
  std::vector<std::string> eventTypes;
  std::vector<std::string> fenceIds;
  std::vector<std::string> fenceNames;
  std::vector<std::string> eventTimes;
  std::size_t deliveries = 0;
};

class SdkBackend {
 public:
  static constexpr const char* kAuthenticationPath = "/authenticate";
  static constexpr const char* kRuleSetPath = "/ruleset";

  struct Options {
    std::string apiKey;
    std::string applicationId = "sdk-backend-application";
    // https with this certificate; plain http otherwise.
    std::optional<LocalBackend::TlsFiles> tls;
    // Whether the served device configuration turns the session log on.
    bool sessionLogging = false;
    // The check-out distance (metres) the served device configuration asks for; none: the SDK's
    // default.
    std::optional<double> checkoutDistance;
  };

  // Nothing when the server cannot listen. REQUIRES: options.apiKey is not empty.
  static std::unique_ptr<SdkBackend> start(Options options);
  ~SdkBackend();
  SdkBackend(const SdkBackend&) = delete;
  SdkBackend& operator=(const SdkBackend&) = delete;

  LocalBackend& http() { return *backend_; }
  const LocalBackend& http() const { return *backend_; }
  const std::string& apiKey() const { return apiKey_; }
  std::string baseUrl() const { return backend_->baseUrl(); }
  // What the SDK is given as its global URL; the record lies at globalUrl() + apiKey + ".json".
  std::string globalUrl() const { return backend_->globalUrl(); }
  // The product API (and older transport endpoint) named in the record: baseUrl() + "/".
  std::string productApiUrl() const { return baseUrl() + "/"; }
  std::string notificationUrl() const { return baseUrl() + LocalBackend::kEventPath; }
  std::string telemetryUrl() const { return baseUrl() + LocalBackend::kTelemetryPath; }

  // The zone page answered for every page request.
  void servePage(const std::string& page);
  // The rule set answered for every rule-set download, in the notation, sent with the device
  // configuration. Text that holds no rule set is answered as it is.
  void serveRuleSetNotation(const std::string& notation);
  const QLDeviceConfiguration& deviceConfiguration() const { return deviceConfiguration_; }

  // Every notification that arrived at the event API, in order of first arrival. A body that is
  // no notification is left out (see `eventRequests` for the raw record).
  std::vector<ReceivedTriggerNotification> triggerEventNotifications() const;
  // The notification one event API request carries (deliveries 1); none when its body is no
  // notification.
  static std::optional<ReceivedTriggerNotification> notificationIn(const BackendRequest& request);
  // The requests to the event API after the first `from`.
  std::vector<BackendRequest> eventRequests(std::size_t from = 0) const;
  std::vector<BackendRequest> authenticationRequests() const;
  std::vector<BackendRequest> ruleSetRequests() const;
  std::vector<BackendRequest> pageRequests() const;
  std::vector<BackendRequest> telemetryRequests() const;
  std::vector<BackendRequest> globalConfigRequests() const;

  void stop() { backend_->stop(); }

 private:
  SdkBackend() = default;

  std::string apiKey_;
  QLDeviceConfiguration deviceConfiguration_;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<LegacyTransportBackend> transport_;
};

}  // namespace zanthe
