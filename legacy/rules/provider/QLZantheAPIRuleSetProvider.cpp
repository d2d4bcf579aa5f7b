/*
 * Keeps the rules of an authenticated session current. Authentication changes, location changes,
 * the scheduled task and explicit refreshes lead to startDownload, and its answer comes back
 * through handleAnswer, which cleans, saves and publishes the rules and schedules the next update.
 * isUpdating_ is the claim on the single download slot, and sessionEpoch_ ties an answer to the
 * session that asked for it. Downloads, publishing and observer registration happen with mutex_
 * released, because they can call back into methods that lock it.
 */
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"

#include <fmt/format.h>

#include "core/logging/QLSessionLogger.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {

void logLine(std::int32_t severity, int line, const std::string& message) {
  internal::QLRulesLogLine(severity, "QLZantheAPIRuleSetProvider", line, message);
}

}  // namespace

std::shared_ptr<QLZantheAPIRuleSetProvider> QLZantheAPIRuleSetProvider::create(
    QLPRulesDownloader& downloader, QLPAuthenticationStateProvider& session,
    QLPRulesPersister& persister, std::shared_ptr<QLTaskSchedule> schedule,
    QLPLocationSource& locationSource, QLPRulesDownloadTelemetry& telemetry, std::string installRef,
    double updatePeriod) {
  // make_shared cannot reach the private constructor. The object must be owned by a shared_ptr,
  // since its callbacks are built on weak_from_this.
  return std::shared_ptr<QLZantheAPIRuleSetProvider>(new QLZantheAPIRuleSetProvider(
      downloader, session, persister, std::move(schedule), locationSource, telemetry,
      std::move(installRef), updatePeriod));
}

QLZantheAPIRuleSetProvider::QLZantheAPIRuleSetProvider(QLPRulesDownloader& downloader,
                                                       QLPAuthenticationStateProvider& session,
                                                       QLPRulesPersister& persister,
                                                       std::shared_ptr<QLTaskSchedule> schedule,
                                                       QLPLocationSource& locationSource,
                                                       QLPRulesDownloadTelemetry& telemetry,
                                                       std::string installRef, double updatePeriod)
    : downloader_(downloader),
      session_(session),
      persister_(persister),
      schedule_(std::move(schedule)),
      locationSource_(locationSource),
      telemetry_(telemetry),
      installRef_(std::move(installRef)),
      updatePeriod_(updatePeriod) {}

QLZantheAPIRuleSetProvider::~QLZantheAPIRuleSetProvider() {
  // Comes before the lock because it takes the same non-recursive mutex itself.
  stopObservingAuthenticationState();
  std::lock_guard lock(mutex_);
  if (nextRuleUpdateTaskToken_) schedule_->cancelTask(nextRuleUpdateTaskToken_);
  if (locationObservation_)
    locationSource_.location().removeBlockKVObservation(locationObservation_);
}

std::optional<Date> QLZantheAPIRuleSetProvider::lastRulesUpdateDate() const {
  std::lock_guard lock(mutex_);
  return lastRulesUpdateDate_;
}

std::shared_ptr<const QLDeviceConfiguration> QLZantheAPIRuleSetProvider::deviceConfiguration()
    const {
  std::lock_guard lock(mutex_);
  return deviceConfiguration_;
}

bool QLZantheAPIRuleSetProvider::isUpdating() const {
  std::lock_guard lock(mutex_);
  return isUpdating_;
}

bool QLZantheAPIRuleSetProvider::isUpdatePending() const {
  std::lock_guard lock(mutex_);
  return isUpdatePending_;
}

void QLZantheAPIRuleSetProvider::sessionLog(const std::string& line) const {
  QLSessionLogger::logData(line, QLSessionLogger::kSDKLogSuffix, installRef_, true);
}

void QLZantheAPIRuleSetProvider::startObservingAuthenticationState() {
  // The observer holds a weak pointer, so the session's property does not keep the provider alive.
  std::weak_ptr<QLZantheAPIRuleSetProvider> weak = weak_from_this();
  auto observation =
      session_.authenticationState().addObserver(true, [weak](std::int64_t, std::int64_t state) {
        if (const auto self = weak.lock()) self->authenticationStateDidChange(state);
      });
  // Locked only once addObserver has returned: a callback during registration would lock mutex_ in
  // authenticationStateDidChange.
  std::lock_guard lock(mutex_);
  authenticationObservation_ = std::move(observation);
}

void QLZantheAPIRuleSetProvider::stopObservingAuthenticationState() {
  std::shared_ptr<QLKVObservation> observation;
  {
    std::lock_guard lock(mutex_);
    // Taking the pointer out under the lock means that of two concurrent calls only one removes
    // the observation.
    observation = std::exchange(authenticationObservation_, nullptr);
  }
  if (observation) session_.authenticationState().removeBlockKVObservation(observation);
}

void QLZantheAPIRuleSetProvider::authenticationStateDidChange(std::int64_t state) {
  {
    std::lock_guard lock(mutex_);
    // A repeated state must not advance the epoch, or the answer of the running download would be
    // dropped.
    if (state == authenticationState_) return;
    // For example, log-in, log-out and log-in again (0 to 2, 2 to 0, 0 to 2) take the epoch from 0
    // to 3. An answer requested at epoch 1 then no longer matches.
    authenticationState_ = state;
    // An answer to a request of the session before belongs to it, not to the next one.
    ++sessionEpoch_;
    // Authenticating (1) counts as ended too: anything but 2 clears the session's data and its
    // scheduled task.
    if (state != kAuthenticated) {
      deviceConfiguration_.reset();
      if (nextRuleUpdateTaskToken_) schedule_->cancelTask(nextRuleUpdateTaskToken_);
      nextRuleUpdateTaskToken_.reset();
      isUpdatePending_ = false;
      // The download under way answers a session that has ended: the next one starts its own.
      isUpdating_ = false;
    }
  }
  if (state != kAuthenticated) {
    if (ruleSet_.get()) publish(nullptr);
  } else {
    // The last good rules of this key serve until the download answers.
    if (const auto credentials = session_.credentials(); credentials && !ruleSet_.get()) {
      // Stored rules are published before the download starts, so they cannot replace the newer
      // ones it brings.
      if (auto stored = persister_.loadRulesForCredentials(*credentials))
        publish(std::move(stored));
    }
    // With false, a download already running for this session is enough and no second one is
    // queued.
    beginUpdate(locationSource_.location().get(), false);
  }
  refreshLocationObservation();
}

void QLZantheAPIRuleSetProvider::refreshLocationObservation() {
  // What to add or drop is decided under the lock and carried out after it, as locationDidChange
  // locks the same mutex.
  std::shared_ptr<QLKVObservation> dropped;
  bool observe = false;
  {
    std::lock_guard lock(mutex_);
    if (authenticationState_ == kAuthenticated) {
      observe = locationObservation_ == nullptr;
    } else {
      dropped = std::exchange(locationObservation_, nullptr);
    }
  }
  if (dropped) locationSource_.location().removeBlockKVObservation(dropped);
  if (!observe) return;
  std::weak_ptr<QLZantheAPIRuleSetProvider> weak = weak_from_this();
  auto observation = locationSource_.location().addObserver(
      false, [weak](const std::optional<Location>&, const std::optional<Location>& location) {
        if (const auto self = weak.lock()) self->locationDidChange(location);
      });
  std::lock_guard lock(mutex_);
  locationObservation_ = std::move(observation);
}

void QLZantheAPIRuleSetProvider::locationDidChange(const std::optional<Location>& location) {
  if (!location) return;
  const auto area = effectiveValidArea_.get();
  // Without a published area, movement triggers nothing; updates then come from the schedule or a
  // refresh.
  if (!area) return;
  const auto& c = location->coordinate;
  if (c.latitude == 0 && c.longitude == 0) return;  // the origin: no fix yet
  // QLPoint takes the longitude first: latitude 52.5 and longitude 13.4 become QLPoint(13.4,
  // 52.5).
  if (area->intersects(QLPoint(c.longitude, c.latitude))) return;
  {
    // Whether one runs and its start: one decision under one lock.
    std::lock_guard lock(mutex_);
    // When a download is running, the move is not marked as pending; the next location change is
    // tested afresh.
    if (authenticationState_ != kAuthenticated || isUpdating_) return;
    isUpdating_ = true;
  }
  sessionLog(kPagingTriggerLine);
  telemetry_.rulesDownloadRequestedBy("paging");
  startDownload(location);
}

void QLZantheAPIRuleSetProvider::refreshRuleSet() {
  // True leaves a mark when a download is running. It is a flag, not a count, so three refreshes
  // during one download cause one follow-up.
  beginUpdate(locationSource_.location().get(), true);
}

void QLZantheAPIRuleSetProvider::periodicUpdate() {
  // Also reached from handleAnswer for a pending refresh, which is therefore recorded with the
  // same line and reason. Both record the trigger, whether or not a download then starts.
  sessionLog(kPeriodicTriggerLine);
  telemetry_.rulesDownloadRequestedBy("rdi");
  refreshRuleSet();
}

bool QLZantheAPIRuleSetProvider::beginUpdate(std::optional<Location> location,
                                             bool markPendingIfBusy) {
  {
    std::lock_guard lock(mutex_);
    if (authenticationState_ != kAuthenticated) return false;
    if (isUpdating_) {
      if (markPendingIfBusy) isUpdatePending_ = true;
      return false;
    }
    // Set under the same lock as the test above, so two callers cannot both claim the slot. The
    // lock must be gone before startDownload, which takes it again.
    isUpdating_ = true;
  }
  startDownload(std::move(location));
  return true;
}

void QLZantheAPIRuleSetProvider::startDownload(std::optional<Location> location) {
  const auto credentials = session_.credentials();
  std::uint64_t epoch = 0;
  {
    std::lock_guard lock(mutex_);
    if (!credentials) {
      // Gives back the caller's claim; otherwise later triggers in this session would find a
      // download running that was never sent.
      isUpdating_ = false;
      return;
    }
    epoch = sessionEpoch_;
  }
  std::weak_ptr<QLZantheAPIRuleSetProvider> weak = weak_from_this();
  // The credentials are copied into the completion, so the rules are saved under the key they were
  // requested with, whatever the session holds by then.
  downloader_.downloadRules(*credentials, std::move(location),
                            [weak, epoch, credentials = *credentials](auto answer) {
                              if (const auto self = weak.lock()) {
                                self->handleAnswer(epoch, credentials, std::move(answer));
                              }
                            });
}

void QLZantheAPIRuleSetProvider::handleAnswer(std::uint64_t epoch, const QLCredentials& credentials,
                                              std::expected<QLRulesResponse, Error> answer) {
  {
    std::lock_guard lock(mutex_);
    if (epoch != sessionEpoch_) {
      // Asked for by an earlier session (before a log-out, or under another key): its rules are
      // neither served nor stored, and the session now running keeps its own download.
      logLine(1, __LINE__, kStaleAnswerLine);
      return;
    }
    // Must be cleared before the pending check at the end: while it is set, periodicUpdate could
    // only mark another refresh as pending.
    isUpdating_ = false;
  }
  // An answer with a configuration but no rule set counts as failed, so its configuration is not
  // taken either. The published rules stay, and the retry comes after 300 s.
  if (!answer || !answer->rulesSet) {
    const std::string description =
        answer ? std::string("the answer holds no rule set") : answer.error().localizedDescription;
    logLine(2, __LINE__, fmt::format(kServerErrorFormat, description));
    scheduleUpdate(kRetryDelay, kRetryTaskName);
  } else {
    const auto rules = answer->rulesSet;
    sessionLog(kRulesetBeginLine);
    telemetry_.rulesDownloadBegin();
    // Every cleaning step runs, whatever the others removed.
    bool removed = rules->removeInvalidSetupTeardownActions();
    // The call stands left of || on purpose: with removed first, a true value would short-circuit
    // and skip this step.
    removed = rules->removeInvalidRuleActions() || removed;
    removed = rules->removeRulesWithInvalidFilters() || removed;
    if (removed) logLine(1, __LINE__, kInvalidDataRemovedLine);
    logLine(0, __LINE__, fmt::format(kRulesDownloadedFormat, rules->rules().size()));
    {
      std::lock_guard lock(mutex_);
      // An answer without a configuration leaves the earlier one in force.
      if (answer->configuration) deviceConfiguration_ = answer->configuration;
      lastRulesUpdateDate_ = schedule_->clock().now();
    }
    // Saved after cleaning, so a restart restores the cleaned rules. A failed save does not stop
    // them from being published.
    persister_.saveRules(*rules, credentials);
    publish(rules);
    // With the default period the next update is due in 6 * 3600 = 21600 s.
    scheduleUpdate(updatePeriod_, kUpdateTaskName);
  }
  bool again = false;
  {
    std::lock_guard lock(mutex_);
    // Read and cleared in one locked step, so a refresh is not run twice. A mark left when the
    // session has ended is discarded.
    again = isUpdatePending_ && authenticationState_ == kAuthenticated;
    isUpdatePending_ = false;
  }
  if (again) periodicUpdate();
}

void QLZantheAPIRuleSetProvider::publish(std::shared_ptr<const QLRuleSet> ruleSet) {
  // The area is set first, so an observer of the rule set already finds the matching area. It must
  // also be read before ruleSet is moved from. A null rule set gives a null area, which turns off
  // the location trigger.
  effectiveValidArea_.set(effectiveValidAreaForValidArea(ruleSet ? ruleSet->validArea() : nullptr));
  ruleSet_.set(std::move(ruleSet));
}

void QLZantheAPIRuleSetProvider::scheduleUpdate(double delay, const char* name) {
  std::weak_ptr<QLZantheAPIRuleSetProvider> weak = weak_from_this();
  std::lock_guard lock(mutex_);
  // Checked again because the session can end while the answer is being handled; no task may then
  // be left behind for it.
  if (authenticationState_ != kAuthenticated) return;
  // Retry and regular update share one token, so scheduling either replaces the one before.
  if (nextRuleUpdateTaskToken_) schedule_->cancelTask(nextRuleUpdateTaskToken_);
  // Runs with mutex_ held, so the schedule must not call the task from inside scheduleTask:
  // periodicUpdate leads to beginUpdate, which locks it.
  nextRuleUpdateTaskToken_ = schedule_->scheduleTask(
      [weak] {
        if (const auto self = weak.lock()) self->periodicUpdate();
      },
      schedule_->clock().now().adding(delay), name);
}

}  // namespace zanthe
