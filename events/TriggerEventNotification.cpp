#include "events/TriggerEventNotification.hpp"

#include <cstdio>

#include "core/objectstore/FetchHelpers.hpp"
#include "events/BeaconDetected.hpp"
#include "events/BeaconLost.hpp"
#include "events/EventsError.hpp"
#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "persistence/model/MOAppInfo.hpp"
#include "persistence/model/MODeviceInfo.hpp"

namespace zanthe {
namespace {

template <class Event, class Row>
bool rebuildAs(const std::shared_ptr<MOTriggerEventAbstract>& row,
               std::vector<std::shared_ptr<TriggerEvent>>& events, std::optional<Error>& failure) {
  auto typed = std::dynamic_pointer_cast<Row>(row);
  if (!typed) return false;
  auto event = Event::fromManagedObject(*typed);
  if (event) {
    events.push_back(std::move(*event));
  } else {
    failure = event.error();
  }
  return true;
}

}  // namespace

TriggerEventNotification::TriggerEventNotification(
    std::shared_ptr<ZoneInfo> zoneInfo, std::vector<std::shared_ptr<TriggerEvent>> triggerEvents,
    NotificationType notificationType, Uuid chainId, std::shared_ptr<AppInfo> appInfo,
    std::int16_t retryCount, const Clock& clock, std::shared_ptr<const DeviceInfo> deviceInfo)
    : deviceInfo_(deviceInfo ? std::move(deviceInfo) : std::make_shared<const DeviceInfo>()),
      submissionTime_(clock.now()),
      triggerChainId_(chainId),
      notificationType_(notificationType),
      zoneInfo_(std::move(zoneInfo)),
      appInfo_(std::move(appInfo)),
      triggerEvents_(std::move(triggerEvents)),
      retryCount_(retryCount) {}

std::shared_ptr<TriggerEventNotification> TriggerEventNotification::make(
    std::shared_ptr<ZoneInfo> zoneInfo, std::vector<std::shared_ptr<TriggerEvent>> triggerEvents,
    NotificationType notificationType, Uuid chainId, std::map<std::string, std::string> metadata,
    const Clock& clock) {
  return std::make_shared<TriggerEventNotification>(
      std::move(zoneInfo), std::move(triggerEvents), notificationType, chainId,
      AppInfo::fromHost(std::move(metadata)), 0, clock);
}

std::expected<std::shared_ptr<TriggerEventNotification>, Error>
TriggerEventNotification::fromManagedObject(const MOTriggerEventNotification& row,
                                            const Clock& clock) {
  std::vector<std::shared_ptr<TriggerEvent>> events;
  std::optional<Error> failure;
  for (const auto& eventRow : row.triggerEvents()) {
    rebuildAs<BeaconDetected, MOBeaconDetected>(eventRow, events, failure) ||
        rebuildAs<BeaconLost, MOBeaconLost>(eventRow, events, failure) ||
        rebuildAs<FenceEntered, MOFenceEntered>(eventRow, events, failure) ||
        rebuildAs<FenceExited, MOFenceExited>(eventRow, events, failure);
    if (failure) return std::unexpected(*failure);
  }
  auto zoneRow = row.zoneInfo();
  if (!zoneRow) return std::unexpected(toError(EventsError::missingAttribute, "zoneInfo"));
  auto zone = ZoneInfo::fromManagedObject(*zoneRow);
  if (!zone) return std::unexpected(zone.error());
  auto type = row.notificationTypeString();
  if (!type)
    return std::unexpected(toError(EventsError::missingAttribute, "notificationTypeString"));
  const auto chainText = row.triggerChainIdString();
  if (!chainText) {
    return std::unexpected(toError(EventsError::missingAttribute, "triggerChainIdString"));
  }
  auto chain = Uuid::fromString(*chainText);
  if (!chain)
    return std::unexpected(toError(EventsError::invalidIdentifier, "triggerChainIdString"));
  auto appRow = row.appInfo();
  if (!appRow) return std::unexpected(toError(EventsError::missingAttribute, "appInfo"));
  auto app = AppInfo::fromManagedObject(*appRow);
  if (!app) return std::unexpected(app.error());
  // The stored retry count is kept: a replay continues counting where the last run stopped.
  auto notification = std::make_shared<TriggerEventNotification>(
      std::move(*zone), std::move(events), notificationTypeFromDescription(*type), *chain,
      std::move(*app), row.retryCount(), clock);
  notification->creationDate_ = row.creationDate();
  return notification;
}

std::shared_ptr<TriggerEventNotification> TriggerEventNotification::newAttempt(
    std::int16_t attempt, const Clock& clock) const {
  auto copy = std::make_shared<TriggerEventNotification>(
      zoneInfo_, triggerEvents_, notificationType_, triggerChainId_, appInfo_, attempt, clock);
  copy->creationDate_ = creationDate_;
  return copy;
}

std::expected<json::Value, Error> TriggerEventNotification::encode(
    const ZantheSDKContext& context) const {
  json::Value out = json::Value::object();
  if (!zoneInfo_) return std::unexpected(toError(EventsError::missingAttribute, "zoneInfo"));
  out["zoneInfo"] = zoneInfo_->encode();
  out["deviceInfo"] = deviceInfo_->encode();
  if (!appInfo_) return std::unexpected(toError(EventsError::missingAttribute, "appInfo"));
  out["appInfo"] = appInfo_->encode();
  json::Value events = json::Value::array();
  for (const auto& event : triggerEvents_) {
    if (!event) return std::unexpected(toError(EventsError::missingAttribute, "triggerEvents"));
    auto body = encodeAnyTriggerEvent(*event);
    if (!body) return std::unexpected(body.error());
    events.push_back(std::move(*body));
  }
  out["triggerEvents"] = std::move(events);
  out["submissionTime"] = submissionTime_.utcText();
  out["retryCount"] = retryCount_;
  out["triggerChainId"] = triggerChainId_.toString();
  out["notificationType"] = std::string(toString(notificationType_));
  out["installRef"] = context.installRef().toString();
  const auto project = context.applicationId();
  out["projectId"] = project ? json::Value(*project) : json::Value(nullptr);
  return out;
}

std::expected<std::string, Error> TriggerEventNotification::jsonBody(
    const ZantheSDKContext& context) const {
  auto body = encode(context);
  if (!body) return std::unexpected(body.error());
  return json::encodeText(*body);
}

std::string TriggerEventNotification::description() const {
  auto body = encode();
  if (!body) {
    std::fprintf(stdout, "%s\n", body.error().localizedDescription.c_str());
    return "";
  }
  return body->dump(2, ' ', false, json::Value::error_handler_t::replace);
}

std::optional<Predicate> TriggerEventNotification::storedKey() const {
  return Predicate::equal("triggerChainIdString", triggerChainId_.toString()) &&
         Predicate::equal("notificationTypeString", std::string(toString(notificationType_)));
}

std::string TriggerEventNotification::summary() const {
  return "TriggerEventNotification(" + triggerChainId_.toString() + ", " +
         std::string(toString(notificationType_)) +
         ", events: " + std::to_string(triggerEvents_.size()) + ")";
}

namespace {

// "<Entity: {attribute = value; ...}>", the attributes in the model's order; texts quoted, null as
// nil.
std::string rowDescription(const StoredObject& row) {
  // Appended piece by piece: GCC 12 at -O3 misreads `"literal" + std::string&&` as an
  // overlapping copy (-Wrestrict).
  std::string text = "<";
  text.append(row.entityName()).append(": {");
  bool first = true;
  for (const auto& attribute : row.entity().attributes) {
    if (!first) text += "; ";
    first = false;
    text.append(attribute.name).append(" = ");
    const AttributeValue value = row.attributeValue(attribute.name);
    if (const auto* s = std::get_if<std::string>(&value)) {
      text.append("\"").append(*s).append("\"");
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      text += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      text += json::encodeText(json::Value(*d));
    } else if (const auto* b = std::get_if<bool>(&value)) {
      text += *b ? "1" : "0";
    } else if (const auto* date = std::get_if<Date>(&value)) {
      text += date->utcText();
    } else if (const auto* uuid = std::get_if<Uuid>(&value)) {
      text += uuid->toString();
    } else if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
      text.append("<").append(std::to_string(bytes->size())).append(" bytes>");
    } else {
      text += "nil";
    }
  }
  text.append("}>");
  return text;
}

}  // namespace

std::shared_ptr<ManagedObject> TriggerEventNotification::getManagedObject(
    ObjectContext& context) const {
  auto found = fetchObject<MOTriggerEventNotification>(*this, context, storedKey());
  if (!found.empty()) {
    const auto& row = found.front();
    if (row->retryCount() != retryCount_) row->setRetryCount(retryCount_);
    // A plain print of the row found again, not a log line.
    std::fputs((rowDescription(*row) + "\n").c_str(), stdout);
    return row;
  }
  auto made = context.insertNewObject(kEntityName);
  if (!made) return nullptr;
  auto row = std::dynamic_pointer_cast<MOTriggerEventNotification>(*made);
  if (!row) return nullptr;
  row->setRetryCount(retryCount_);
  row->setTriggerChainIdString(triggerChainId_.toString());
  row->setNotificationTypeString(std::string(toString(notificationType_)));
  if (appInfo_)
    row->setAppInfo(std::dynamic_pointer_cast<MOAppInfo>(appInfo_->getManagedObject(context)));
  if (zoneInfo_) row->setZoneInfo(zoneInfo_->createManagedObject(context));
  row->setDeviceInfo(
      std::dynamic_pointer_cast<MODeviceInfo>(deviceInfo_->getManagedObject(context)));
  const auto rows = storedEventRows(context, triggerEvents_, [](const TriggerEvent& event) {
    return isCheckIn(event) || isCheckOut(event);
  });
  row->addTriggerEvents(rows);
  return row;
}

}  // namespace zanthe
