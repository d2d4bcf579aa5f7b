// MOAppInfo: a row of the entity "AppInfo". The host application's identity sent with a
// notification.
//
//   auto rows = context.execute(MOAppInfo::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/store/StoredObject.hpp"
#include "persistence/store/Transformable.hpp"
#include "platform/objectstore/FetchRequest.hpp"

namespace zanthe {

class MOAppInfo : public StoredObject {
 public:
  static constexpr const char* kEntityName = "AppInfo";

  explicit MOAppInfo(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  std::optional<std::string> appBuildVersion() const { return stringValue("appBuildVersion"); }
  void setAppBuildVersion(std::optional<std::string> value) {
    setString("appBuildVersion", std::move(value));
  }
  std::optional<std::string> customerApplicationId() const {
    return stringValue("customerApplicationId");
  }
  void setCustomerApplicationId(std::optional<std::string> value) {
    setString("customerApplicationId", std::move(value));
  }
  std::expected<std::optional<std::map<std::string, std::string>>, Error> customEventMetaData()
      const {
    return readStringDictionary(*this, "customEventMetaData");
  }
  void setCustomEventMetaData(const std::optional<std::map<std::string, std::string>>& value) {
    writeStringDictionary(*this, "customEventMetaData", value);
  }
  std::optional<std::string> sdkVersion() const { return stringValue("sdkVersion"); }
  void setSdkVersion(std::optional<std::string> value) {
    setString("sdkVersion", std::move(value));
  }
  std::optional<std::string> uniqueIdString() const { return stringValue("uniqueIdString"); }
  void setUniqueIdString(std::optional<std::string> value) {
    setString("uniqueIdString", std::move(value));
  }
};

}  // namespace zanthe
