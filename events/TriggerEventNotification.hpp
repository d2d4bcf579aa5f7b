// TriggerEventNotification: the message that reports one entry or exit of a zone to the event
// API: the zone, application and device records and the ordered events of one trigger chain.
// Stored as one "TriggerEventNotification" row per (chain id, type) while its delivery is
// outstanding.
//
//   auto exit = TriggerEventNotification::make(zone, events, NotificationType::exit, chain, {});
//   auto body = exit->jsonBody();        // compact; fails on an event without a JSON form
//   auto retry = exit->newAttempt(3);    // same records, retry count 3, new device record
//
// The body reads the installation reference and the application id from the SDK context each
// time it is written. `summary()` (chain id, type, number of events) is what log lines carry;
// the body holds coordinates, the installation reference and the host's metadata and never goes
// to the log.
//
// Not synchronized: the fields are set by the thread that made the notification, before it is
// handed on; afterwards it is only read.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context/ZantheSDKContext.hpp"
#include "core/objectstore/Persistable.hpp"
#include "events/AppInfo.hpp"
#include "events/DeviceInfo.hpp"
#include "events/NotificationType.hpp"
#include "events/TriggerEvent.hpp"
#include "events/ZoneInfo.hpp"
#include "persistence/model/MOTriggerEventNotification.hpp"
#include "platform/Clock.hpp"
#include "platform/Json.hpp"

namespace zanthe {

class TriggerEventNotification final : public Persistable {
 public:
  static constexpr const char* kEntityName = "TriggerEventNotification";

  TriggerEventNotification(std::shared_ptr<ZoneInfo> zoneInfo,
                           std::vector<std::shared_ptr<TriggerEvent>> triggerEvents,
                           NotificationType notificationType, Uuid chainId,
                           std::shared_ptr<AppInfo> appInfo, std::int16_t retryCount = 0,
                           const Clock& clock = Clock::system(),
                           std::shared_ptr<const DeviceInfo> deviceInfo = nullptr);

  // The application record made from the host with `metadata`; retry count 0.
  static std::shared_ptr<TriggerEventNotification> make(
      std::shared_ptr<ZoneInfo> zoneInfo, std::vector<std::shared_ptr<TriggerEvent>> triggerEvents,
      NotificationType notificationType, Uuid chainId, std::map<std::string, std::string> metadata,
      const Clock& clock = Clock::system());

  // Rebuilds a stored notification with its stored retry count and creation date, a new device
  // record and the time of the rebuild as submission time. A row missing its zone, application
  // record, type or chain id, or holding a malformed one, fails with that error.
  static std::expected<std::shared_ptr<TriggerEventNotification>, Error> fromManagedObject(
      const MOTriggerEventNotification& row, const Clock& clock = Clock::system());

  // The same records under retry count `attempt`, with its own submission time and device record.
  std::shared_ptr<TriggerEventNotification> newAttempt(std::int16_t attempt,
                                                       const Clock& clock = Clock::system()) const;

  std::expected<json::Value, Error> encode(
      const ZantheSDKContext& context = *ZantheSDKContext::shared()) const;
  std::expected<std::string, Error> jsonBody(
      const ZantheSDKContext& context = *ZantheSDKContext::shared()) const;
  // The pretty-printed body as UTF-8 text; empty (and the error printed on standard output)
  // when the body cannot be written.
  std::string description() const;

  std::string entityName() const override { return kEntityName; }
  // The row of this chain and type: found (only its retry count brought up to date) or a new
  // graph with a zone row of its own.
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;
  std::optional<Predicate> storedKey() const override;
  std::string summary() const override;

  const std::shared_ptr<const DeviceInfo>& deviceInfo() const { return deviceInfo_; }
  Date submissionTime() const { return submissionTime_; }
  void setSubmissionTime(Date value) { submissionTime_ = value; }
  const Uuid& triggerChainId() const { return triggerChainId_; }
  NotificationType notificationType() const { return notificationType_; }
  const std::shared_ptr<ZoneInfo>& zoneInfo() const { return zoneInfo_; }
  const std::shared_ptr<AppInfo>& appInfo() const { return appInfo_; }
  const std::vector<std::shared_ptr<TriggerEvent>>& triggerEvents() const { return triggerEvents_; }
  std::int16_t retryCount() const { return retryCount_; }
  // When the stored row was first saved; nothing for a notification never rebuilt from a row.
  std::optional<Date> creationDate() const { return creationDate_; }

 private:
  std::shared_ptr<const DeviceInfo> deviceInfo_;
  Date submissionTime_;
  Uuid triggerChainId_;
  NotificationType notificationType_;
  std::shared_ptr<ZoneInfo> zoneInfo_;
  std::shared_ptr<AppInfo> appInfo_;
  std::vector<std::shared_ptr<TriggerEvent>> triggerEvents_;
  std::int16_t retryCount_;
  std::optional<Date> creationDate_;
};

}  // namespace zanthe
