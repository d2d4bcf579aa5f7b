#include "persistence/store/ObjectModel.hpp"

#include <algorithm>

#include "persistence/DataControllerError.hpp"

namespace zanthe {
namespace {

using K = AttributeKind;
using S = TransformableShape;

// What every trigger event kind stores. Built on use, not at static initialisation, so the model
// is complete whenever it is first asked for.
std::vector<AttributeDescription> eventAttributesWith(std::vector<AttributeDescription> own) {
  std::vector<AttributeDescription> all = {
      {"eventTime", K::date},       {"locations", K::transformable, S::objectArray},
      {"name", K::string},          {"spatialObjectIdString", K::string},
      {"triggerEngine", K::string}, {"uniqueIdString", K::string},
  };
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

EntityDescription eventEntity(std::string_view name, std::vector<AttributeDescription> own) {
  return EntityDescription{.name = name,
                           .table = "TriggerEventAbstract",
                           .parent = name == "TriggerEventAbstract"
                                         ? std::nullopt
                                         : std::optional<std::string_view>("TriggerEventAbstract"),
                           .attributes = eventAttributesWith(std::move(own)),
                           .toOne = {{"appState", "AppState"}},
                           .toMany = {},
                           .storedKinds = {name}};
}

std::expected<Date, Error> dateVariable(const std::map<std::string, AttributeValue>& variables,
                                        const std::string& key) {
  const auto it = variables.find(key);
  if (it == variables.end()) {
    return std::unexpected(makeError(DataControllerError::unknownName, "missing variable " + key));
  }
  if (const auto* date = std::get_if<Date>(&it->second)) return *date;
  return std::unexpected(makeError(DataControllerError::decodingFailed, key + " is not a date"));
}

// Zone identifiers are stored in the canonical (upper-case) text; a value given as text is
// brought into that form when it is a UUID.
std::expected<std::string, Error> zoneIdVariable(
    const std::map<std::string, AttributeValue>& variables, const std::string& key) {
  const auto it = variables.find(key);
  if (it == variables.end()) {
    return std::unexpected(makeError(DataControllerError::unknownName, "missing variable " + key));
  }
  if (const auto* id = std::get_if<Uuid>(&it->second)) return id->toString();
  if (const auto* text = std::get_if<std::string>(&it->second)) {
    if (auto id = Uuid::fromString(*text)) return id->toString();
    return *text;
  }
  return std::unexpected(makeError(DataControllerError::decodingFailed, key + " is not a UUID"));
}

}  // namespace

const AttributeDescription* EntityDescription::attribute(std::string_view key) const {
  const auto it = std::ranges::find(attributes, key, &AttributeDescription::name);
  return it == attributes.end() ? nullptr : &*it;
}

const ToOneDescription* EntityDescription::toOneRelation(std::string_view key) const {
  const auto it = std::ranges::find(toOne, key, &ToOneDescription::name);
  return it == toOne.end() ? nullptr : &*it;
}

const OrderedToManyDescription* EntityDescription::toManyRelation(std::string_view key) const {
  const auto it = std::ranges::find(toMany, key, &OrderedToManyDescription::name);
  return it == toMany.end() ? nullptr : &*it;
}

ObjectModel::ObjectModel() {
  entities_.push_back(
      {.name = "AppInfo",
       .table = "AppInfo",
       .attributes = {{"appBuildVersion", K::string},
                      {"customerApplicationId", K::string},
                      {"customEventMetaData", K::transformable, S::stringDictionary},
                      {"sdkVersion", K::string},
                      {"uniqueIdString", K::string}},
       .storedKinds = {"AppInfo"}});
  entities_.push_back({.name = "AppState",
                       .table = "AppState",
                       .attributes = {{"batteryLevel", K::decimal},
                                      {"lastRuleDownload", K::date},
                                      {"locationPermission", K::string},
                                      {"osRestrictions", K::transformable, S::stringArray},
                                      {"uniqueIdString", K::string},
                                      {"viewState", K::string}},
                       .storedKinds = {"AppState"}});
  entities_.push_back(
      {.name = "DeviceInfo",
       .table = "DeviceInfo",
       .attributes = {{"os", K::string}, {"osVersion", K::string}, {"uniqueIdString", K::string}},
       .storedKinds = {"DeviceInfo"}});
  entities_.push_back({.name = "ZoneInfo",
                       .table = "ZoneInfo",
                       .attributes = {{"customData", K::transformable, S::stringDictionary},
                                      {"name", K::string},
                                      {"uniqueIdString", K::string},
                                      {"zoneInfoIdString", K::string}},
                       .storedKinds = {"ZoneInfo"}});
  EntityDescription abstractEvent = eventEntity("TriggerEventAbstract", {});
  abstractEvent.storedKinds = {"FenceEntered", "FenceExited", "BeaconDetected", "BeaconLost"};
  entities_.push_back(std::move(abstractEvent));
  entities_.push_back(eventEntity("FenceEntered", {}));
  entities_.push_back(eventEntity("FenceExited", {{"distanceAtExit", K::floatingPoint},
                                                  {"distanceRequired", K::floatingPoint},
                                                  {"dwellTime", K::doublePrecision}}));
  entities_.push_back(eventEntity("BeaconDetected", {{"proximityString", K::string}}));
  entities_.push_back(eventEntity("BeaconLost", {{"dwellTime", K::doublePrecision}}));
  entities_.push_back(
      {.name = "TriggerEventNotification",
       .table = "TriggerEventNotification",
       .attributes = {{"notificationTypeString", K::string},
                      {"retryCount", K::integer16},
                      {"triggerChainIdString", K::string},
                      {kCreationDateAttribute, K::date}},
       .toOne = {{"appInfo", "AppInfo"}, {"deviceInfo", "DeviceInfo"}, {"zoneInfo", "ZoneInfo"}},
       .toMany = {{"triggerEvents", "TriggerEventAbstract", "triggerEventNotification",
                   "triggerEventNotificationPosition"}},
       .storedKinds = {"TriggerEventNotification"}});
  entities_.push_back({.name = "PendingEvent",
                       .table = "PendingEvent",
                       .attributes = {{"spatialObject", K::transformable, S::spatialObject},
                                      {"triggerChainIdString", K::string},
                                      {kCreationDateAttribute, K::date}},
                       .toOne = {{"zoneInfo", "ZoneInfo"}},
                       .toMany = {{"triggerEvents", "TriggerEventAbstract", "pendingEvent",
                                   "pendingEventPosition"}},
                       .storedKinds = {"PendingEvent"}});
  entities_.push_back({.name = "ZoneJustTriggered",
                       .table = "ZoneJustTriggered",
                       .attributes = {{"zoneId", K::string}, {"expiryDate", K::date}},
                       .storedKinds = {"ZoneJustTriggered"}});
  entities_.push_back({.name = "DisabledZone",
                       .table = "DisabledZone",
                       .attributes = {{"zoneId", K::string}},
                       .storedKinds = {"DisabledZone"}});
  entities_.push_back({.name = "SDKConfiguration",
                       .table = "SDKConfiguration",
                       .attributes = {{"endpointUrl", K::string}, {"sdkMode", K::integer16}},
                       .storedKinds = {"SDKConfiguration"}});
}

const ObjectModel& ObjectModel::shared() {
  // Never destroyed: the store's queue may still look up entities while the process exits.
  static const ObjectModel& model = *new ObjectModel();
  return model;
}

const EntityDescription* ObjectModel::entity(std::string_view name) const {
  const auto it = std::ranges::find(entities_, name, &EntityDescription::name);
  return it == entities_.end() ? nullptr : &*it;
}

std::expected<const EntityDescription*, Error> ObjectModel::requireEntity(
    std::string_view name) const {
  if (const EntityDescription* e = entity(name)) return e;
  return std::unexpected(
      makeError(DataControllerError::unknownName, "no entity named " + std::string(name)));
}

std::expected<FetchRequest, Error> ObjectModel::fetchRequestFromTemplate(
    std::string_view name, const std::map<std::string, AttributeValue>& variables) const {
  const auto onlyVariable = [&](const char* key) -> std::expected<void, Error> {
    for (const auto& [given, value] : variables) {
      if (given != key) {
        return std::unexpected(
            makeError(DataControllerError::unknownName,
                      "template " + std::string(name) + " has no variable " + given));
      }
    }
    return {};
  };
  if (name == kGetStalePendingEventsTemplate || name == kGetStaleNotificationsTemplate) {
    if (auto only = onlyVariable("staleDate"); !only) return std::unexpected(only.error());
    auto staleDate = dateVariable(variables, "staleDate");
    if (!staleDate) return std::unexpected(staleDate.error());
    return FetchRequest{.entityName = name == kGetStalePendingEventsTemplate
                                          ? "PendingEvent"
                                          : "TriggerEventNotification",
                        .predicate = Predicate::compare(std::string(kCreationDateAttribute),
                                                        Predicate::Operator::less, *staleDate)};
  }
  if (name == kGetZoneJustTriggeredByIdTemplate || name == kGetDisabledZoneByIdTemplate) {
    if (auto only = onlyVariable("zoneId"); !only) return std::unexpected(only.error());
    auto zoneId = zoneIdVariable(variables, "zoneId");
    if (!zoneId) return std::unexpected(zoneId.error());
    return FetchRequest{
        .entityName = name == kGetDisabledZoneByIdTemplate ? "DisabledZone" : "ZoneJustTriggered",
        .predicate = Predicate::equal("zoneId", *zoneId)};
  }
  return std::unexpected(makeError(DataControllerError::unknownName,
                                   "no fetch request template named " + std::string(name)));
}

}  // namespace zanthe
