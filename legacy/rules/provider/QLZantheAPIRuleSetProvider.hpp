// QLZantheAPIRuleSetProvider: downloads the rule set from the product API, keeps the last one and
// the device configuration that comes with it, and downloads again when the device leaves the
// area the rules cover, when the periodic update task fires, and 300 s after a failed download.
// The last good rule set of each API key is persisted and taken up again after a restart.
//
//   auto provider = QLZantheAPIRuleSetProvider::create(downloader, session, persister, schedule,
//                                                      location, telemetry, installRef);
//   provider->startObservingAuthenticationState();
//   auto token = provider->ruleSet().addObserver(false, [](auto, auto set) { ... });
//
// At most one download runs at a time: the check that none runs and its start are made under one
// mutex. A refresh asked for while one runs is remembered (`isUpdatePending`) and run once when
// the answer arrives. An answer that is an error, or carries no rule set, keeps the last good rule
// set and retries through the schedule. An answer that arrives after the session that asked for it
// ended (log-out, a log-in with another key) changes nothing. Observers of `ruleSet` are called
// outside the mutex, on the thread that delivered the answer (the downloader's callback queue) or
// that changed the authentication state.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "interfaces/QLDeviceConfiguration.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "interfaces/QLPRuleSetProvider.hpp"
#include "legacy/infrastructure/notation/QLObject.hpp"
#include "legacy/rules/provider/QLRulesPersister.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/Error.hpp"
#include "platform/Location.hpp"

namespace zanthe {

// The answer of a rules request: the rule set and the application's device configuration, which
// this layer only keeps and hands on (the engine applies it). Either may be absent. Written and
// read in the notation as "QLRulesResponse" (QLConfigurationObject.hpp).
class QLRulesResponse final : public QLClass<QLRulesResponse> {
 public:
  static constexpr std::string_view kClassName = "QLRulesResponse";

  QLRulesResponse() = default;
  QLRulesResponse(std::shared_ptr<QLRuleSet> rules,
                  std::shared_ptr<const QLDeviceConfiguration> deviceConfiguration)
      : rulesSet(std::move(rules)), configuration(std::move(deviceConfiguration)) {}
  QLRulesResponse(const QLRulesResponse&) = default;
  QLRulesResponse& operator=(const QLRulesResponse&) = default;

  std::shared_ptr<QLRuleSet> rulesSet;
  std::shared_ptr<const QLDeviceConfiguration> configuration;
};

// Sends one rules request. The older transport implements it; the completion runs once, on any
// thread, with the decoded answer or the error (a reply that does not decode is an error).
class QLPRulesDownloader {
 public:
  virtual ~QLPRulesDownloader() = default;
  virtual void downloadRules(
      const QLCredentials& credentials, std::optional<Location> location,
      std::function<void(std::expected<QLRulesResponse, Error>)> completion) = 0;
};

// The session manager as the provider sees it: 0 not authenticated, 1 authenticating,
// 2 authenticated.
class QLPAuthenticationStateProvider {
 public:
  virtual ~QLPAuthenticationStateProvider() = default;
  virtual QLObservableProperty<std::int64_t>& authenticationState() = 0;
  virtual std::optional<QLCredentials> credentials() const = 0;
};

class QLPLocationSource {
 public:
  virtual ~QLPLocationSource() = default;
  virtual QLObservableProperty<std::optional<Location>>& location() = 0;
};

// The rule-download telemetry events.
class QLPRulesDownloadTelemetry {
 public:
  virtual ~QLPRulesDownloadTelemetry() = default;
  virtual void rulesDownloadRequestedBy(const std::string& reason) = 0;
  virtual void rulesDownloadBegin() = 0;
  virtual void rulesDownloadEnd() = 0;
};

class QLZantheAPIRuleSetProvider final
    : public QLPRuleSetProvider,
      public std::enable_shared_from_this<QLZantheAPIRuleSetProvider> {
 public:
  static constexpr std::int64_t kAuthenticated = 2;
  static constexpr double kRetryDelay = 300;
  static constexpr double kDefaultUpdatePeriod = 6 * 3600;
  static constexpr const char* kRetryTaskName = "Retry download rule";
  static constexpr const char* kUpdateTaskName = "Update rules";
  static constexpr const char* kPagingTriggerLine = "SDK_RuleDownload_Triggered,Paging";
  static constexpr const char* kPeriodicTriggerLine = "SDK_RuleDownload_Triggered,RDI";
  static constexpr const char* kRulesetBeginLine = "SDK_Ruleset_Begin";
  static constexpr const char* kRulesetEndLine = "SDK_Ruleset_End";
  static constexpr const char* kServerErrorFormat = "Server error: {}";
  static constexpr const char* kInvalidDataRemovedLine =
      "WARNING: Invalid data removed from RuleSet";
  static constexpr const char* kRulesDownloadedFormat = "{} new rules downloaded";
  static constexpr const char* kStaleAnswerLine =
      "A rule-set answer of an ended session is dropped";

  // The collaborators must outlive the provider.
  static std::shared_ptr<QLZantheAPIRuleSetProvider> create(
      QLPRulesDownloader& downloader, QLPAuthenticationStateProvider& session,
      QLPRulesPersister& persister, std::shared_ptr<QLTaskSchedule> schedule,
      QLPLocationSource& locationSource, QLPRulesDownloadTelemetry& telemetry,
      std::string installRef, double updatePeriod = kDefaultUpdatePeriod);
  ~QLZantheAPIRuleSetProvider() override;

  // Observed by the newer layer and the engine; it only ever holds a QLRuleSet (or null), which
  // `currentRuleSet` answers typed.
  QLObservableProperty<std::shared_ptr<const QLPRuleSet>>& ruleSet() override { return ruleSet_; }
  std::shared_ptr<const QLRuleSet> currentRuleSet() const {
    return std::static_pointer_cast<const QLRuleSet>(ruleSet_.get());
  }
  std::optional<Date> lastRulesUpdateDate() const override;
  void refreshRuleSet() override;

  // The configuration of the last download that carried one; null before the first and after
  // the session ends.
  std::shared_ptr<const QLDeviceConfiguration> deviceConfiguration() const;
  QLObservableProperty<std::shared_ptr<const QLGeometry>>& effectiveValidArea() {
    return effectiveValidArea_;
  }
  static std::shared_ptr<const QLGeometry> effectiveValidAreaForValidArea(
      std::shared_ptr<const QLGeometry> validArea) {
    return validArea;
  }

  void startObservingAuthenticationState();
  void stopObservingAuthenticationState();

  bool isUpdating() const;
  bool isUpdatePending() const;

 private:
  QLZantheAPIRuleSetProvider(QLPRulesDownloader& downloader,
                             QLPAuthenticationStateProvider& session, QLPRulesPersister& persister,
                             std::shared_ptr<QLTaskSchedule> schedule,
                             QLPLocationSource& locationSource,
                             QLPRulesDownloadTelemetry& telemetry, std::string installRef,
                             double updatePeriod);

  void authenticationStateDidChange(std::int64_t state);
  void locationDidChange(const std::optional<Location>& location);
  void refreshLocationObservation();
  void periodicUpdate();
  // Starts a download unless one runs (then remembers it as pending when asked). Returns whether
  // it started.
  bool beginUpdate(std::optional<Location> location, bool markPendingIfBusy);
  // REQUIRES: isUpdating_ set by the caller; cleared here when no request can be sent.
  void startDownload(std::optional<Location> location);
  // The answer to a request made in session `epoch` with `credentials`.
  void handleAnswer(std::uint64_t epoch, const QLCredentials& credentials,
                    std::expected<QLRulesResponse, Error> answer);
  void publish(std::shared_ptr<const QLRuleSet> ruleSet);
  void scheduleUpdate(double delay, const char* name);
  void sessionLog(const std::string& line) const;

  QLPRulesDownloader& downloader_;
  QLPAuthenticationStateProvider& session_;
  QLPRulesPersister& persister_;
  const std::shared_ptr<QLTaskSchedule> schedule_;
  QLPLocationSource& locationSource_;
  QLPRulesDownloadTelemetry& telemetry_;
  const std::string installRef_;
  const double updatePeriod_;

  QLObservableProperty<std::shared_ptr<const QLPRuleSet>> ruleSet_{kRuleSetKeyPath};
  QLObservableProperty<std::shared_ptr<const QLGeometry>> effectiveValidArea_{"effectiveValidArea"};

  mutable std::mutex mutex_;  // guards everything below
  std::int64_t authenticationState_ = 0;
  // Counts the changes of the authentication state: each session, and each gap between two, has
  // its own; an answer is taken only in the one that asked.
  std::uint64_t sessionEpoch_ = 0;
  bool isUpdating_ = false;
  bool isUpdatePending_ = false;
  std::shared_ptr<const QLDeviceConfiguration> deviceConfiguration_;
  std::optional<Date> lastRulesUpdateDate_;
  QLTaskToken nextRuleUpdateTaskToken_;
  std::shared_ptr<QLKVObservation> authenticationObservation_;
  std::shared_ptr<QLKVObservation> locationObservation_;
};

}  // namespace zanthe
