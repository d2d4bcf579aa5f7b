// The typed class of every entity, for the store's object factory.
#include "persistence/DataControllerError.hpp"
#include "persistence/model/DisabledZone.hpp"
#include "persistence/model/MOAppInfo.hpp"
#include "persistence/model/MOAppState.hpp"
#include "persistence/model/MOBeaconDetected.hpp"
#include "persistence/model/MOBeaconLost.hpp"
#include "persistence/model/MODeviceInfo.hpp"
#include "persistence/model/MOFenceEntered.hpp"
#include "persistence/model/MOFenceExited.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/model/MOTriggerEventNotification.hpp"
#include "persistence/model/MOZoneInfo.hpp"
#include "persistence/model/SDKConfigurationObject.hpp"
#include "persistence/model/ZoneJustTriggered.hpp"

namespace zanthe {
namespace {

template <class T>
std::shared_ptr<StoredObject> make(const EntityDescription& entity) {
  return std::make_shared<T>(entity);
}

}  // namespace

std::shared_ptr<StoredObject> makeStoredObject(const EntityDescription& entity) {
  using Factory = std::shared_ptr<StoredObject> (*)(const EntityDescription&);
  static const std::pair<std::string_view, Factory> kFactories[] = {
      {MOAppInfo::kEntityName, make<MOAppInfo>},
      {MOAppState::kEntityName, make<MOAppState>},
      {MODeviceInfo::kEntityName, make<MODeviceInfo>},
      {MOZoneInfo::kEntityName, make<MOZoneInfo>},
      {MOTriggerEventAbstract::kEntityName, make<MOTriggerEventAbstract>},
      {MOFenceEntered::kEntityName, make<MOFenceEntered>},
      {MOFenceExited::kEntityName, make<MOFenceExited>},
      {MOBeaconDetected::kEntityName, make<MOBeaconDetected>},
      {MOBeaconLost::kEntityName, make<MOBeaconLost>},
      {MOTriggerEventNotification::kEntityName, make<MOTriggerEventNotification>},
      {MOPendingEvent::kEntityName, make<MOPendingEvent>},
      {ZoneJustTriggered::kEntityName, make<ZoneJustTriggered>},
      {DisabledZone::kEntityName, make<DisabledZone>},
      {SDKConfigurationObject::kEntityName, make<SDKConfigurationObject>},
  };
  for (const auto& [name, factory] : kFactories) {
    if (name == entity.name) return factory(entity);
  }
  return std::make_shared<StoredObject>(entity);
}

std::expected<std::shared_ptr<MODeviceInfo>, Error> MODeviceInfo::insert(ObjectContext& context,
                                                                         std::string osName,
                                                                         std::string osVersion,
                                                                         const Uuid& uniqueId) {
  auto object = context.insertNewObject(kEntityName);
  if (!object) return std::unexpected(object.error());
  auto row = std::dynamic_pointer_cast<MODeviceInfo>(*object);
  if (!row) {
    return std::unexpected(
        makeError(DataControllerError::unknownName, "the context made no device row"));
  }
  row->setOs(std::move(osName));
  row->setOsVersion(std::move(osVersion));
  row->setUniqueIdString(uniqueId.toString());
  return row;
}

}  // namespace zanthe
