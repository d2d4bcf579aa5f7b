#include "network/DataControllerEnvelopeStore.hpp"

#include "network/NotificationEnvelope.hpp"

namespace zanthe {
namespace {

std::shared_ptr<const TriggerEventNotification> notificationOf(const Envelope& envelope) {
  const auto* wrapped = dynamic_cast<const NotificationEnvelope*>(&envelope);
  return wrapped ? wrapped->notification() : nullptr;
}

Error notANotification() {
  return Error{"QLZantheSDK.DataControllerEnvelopeStore", 0,
               "only trigger-event notifications can be stored"};
}

}  // namespace

void DataControllerEnvelopeStore::insert(std::shared_ptr<const Envelope> envelope,
                                         Completion completion) {
  auto notification = notificationOf(*envelope);
  if (!notification) return completion(std::unexpected(notANotification()));
  store_.insert(std::move(notification), std::move(completion));
}

void DataControllerEnvelopeStore::remove(std::shared_ptr<const Envelope> envelope,
                                         Completion completion) {
  auto notification = notificationOf(*envelope);
  if (!notification) return completion(std::unexpected(notANotification()));
  store_.remove(std::move(notification), std::move(completion));
}

}  // namespace zanthe
