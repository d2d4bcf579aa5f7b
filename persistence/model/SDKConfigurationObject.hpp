// SDKConfigurationObject: the row of the entity "SDKConfiguration", the stored form of the
// running `ZantheSDKConfiguration` (the store holds at most one).
//
//   row->generate(configuration);  // then save
//   ZantheSDKConfiguration read = ZantheSDKConfiguration::fromManagedObject(row->record());
//
// Belongs to its context.
#pragma once

#include <optional>
#include <string>

#include "core/context/SDKConfiguration.hpp"
#include "core/context/ZantheSDKConfiguration.hpp"
#include "persistence/store/StoredObject.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class SDKConfigurationObject : public StoredObject {
 public:
  static constexpr const char* kEntityName = SDKConfiguration::kEntityName;

  explicit SDKConfigurationObject(const EntityDescription& entity) : StoredObject(entity) {}

  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<std::string> endpointUrl() const {
    return stringValue(SDKConfiguration::kEndpointUrlAttribute);
  }
  std::int16_t sdkMode() const {
    return static_cast<std::int16_t>(integerValue(SDKConfiguration::kSdkModeAttribute));
  }

  // Overwrites the row's values with the configuration's. Does not save.
  void generate(const ZantheSDKConfiguration& configuration) {
    SDKConfiguration values;
    values.generate(configuration);
    setString(SDKConfiguration::kEndpointUrlAttribute, values.endpointUrl);
    setInteger(SDKConfiguration::kSdkModeAttribute, values.sdkMode);
  }

  SDKConfiguration record() const {
    return SDKConfiguration{.endpointUrl = endpointUrl(), .sdkMode = sdkMode()};
  }
};

}  // namespace zanthe
