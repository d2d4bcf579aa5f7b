#include "events/TriggerNotificationManager.hpp"

#include <algorithm>

namespace zanthe {
namespace {

void startPost(TriggerNotificationPoster& client, const std::shared_ptr<ScopedLogger>& logger,
               std::shared_ptr<const TriggerEventNotification> notification, double tryFor,
               TriggerNotificationManager::PostCompletion done = {}) {
  const std::string posted = notification->summary();
  client.post(std::move(notification), tryFor,
              [logger, posted, done = std::move(done)](std::expected<void, Error> result) {
                if (result) {
                  logger->info(TriggerNotificationManager::kPostedPrefix + posted);
                } else {
                  logger->error(TriggerNotificationManager::kNotPostedPrefix + posted,
                                result.error());
                }
                if (done) done(result);
              });
}

}  // namespace

TriggerNotificationManager::TriggerNotificationManager(
    std::shared_ptr<TriggerNotificationPoster> client, DataController& store, const Clock& clock)
    : client_(std::move(client)), store_(store), clock_(clock) {}

void TriggerNotificationManager::checkout(const std::shared_ptr<PendingEvent>& pendingEvent,
                                          const std::shared_ptr<TriggerEvent>& exitEvent,
                                          std::map<std::string, std::string> metadata) {
  const auto context = ZantheSDKContext::shared();
  std::vector<std::shared_ptr<TriggerEvent>> copies;
  for (const auto& event : pendingEvent->triggerEvents()) {
    if (event) copies.push_back(event->copyEvent(clock_, *context));
  }
  if (exitEvent) copies.push_back(exitEvent->copyEvent(clock_, *context));
  auto zone = pendingEvent->zoneInfo() ? pendingEvent->zoneInfo()->copy() : nullptr;
  std::shared_ptr<const TriggerEventNotification> notification =
      TriggerEventNotification::make(std::move(zone), std::move(copies), NotificationType::exit,
                                     pendingEvent->triggerChainId(), std::move(metadata), clock_);
  const std::string removed = pendingEvent->summary();
  // The callback runs on the store's queue; it holds what it needs, not the manager's fields.
  store_.replace(
      {notification}, {pendingEvent},
      [client = client_, logger = logger_, notification, removed](std::expected<void, Error> done) {
        if (!done) {
          logger->error(kNotRemovedPrefix + removed, done.error());
          return;
        }
        logger->info(kRemovedPrefix + removed);
        startPost(*client, logger, notification, kTryForSeconds);
      });
}

void TriggerNotificationManager::post(std::shared_ptr<const TriggerEventNotification> notification,
                                      PostCompletion done) {
  double tryFor = kTryForSeconds;
  if (auto created = notification->creationDate()) {
    tryFor = std::max(0.0, kTryForSeconds - clock_.now().timeIntervalSince(*created));
  }
  startPost(*client_, logger_, std::move(notification), tryFor, std::move(done));
}

}  // namespace zanthe
