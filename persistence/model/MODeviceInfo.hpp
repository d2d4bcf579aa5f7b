// MODeviceInfo: a row of the entity "DeviceInfo". The device's identity sent with a notification.
//
//   auto rows = context.execute(MODeviceInfo::fetchRequest());
//
// Belongs to its context; used only on that context's queue.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/store/StoredObject.hpp"
#include "platform/Uuid.hpp"
#include "platform/objectstore/FetchRequest.hpp"
#include "platform/objectstore/ObjectContext.hpp"

namespace zanthe {

class MODeviceInfo : public StoredObject {
 public:
  static constexpr const char* kEntityName = "DeviceInfo";

  explicit MODeviceInfo(const EntityDescription& entity) : StoredObject(entity) {}

  // Every row of the entity.
  static FetchRequest fetchRequest() { return FetchRequest{.entityName = kEntityName}; }

  // Inserts a new row into the context with `os`, `osVersion` and `uniqueIdString` set from the
  // operating system's name and version and the identifier's text. Does not save.
  static std::expected<std::shared_ptr<MODeviceInfo>, Error> insert(ObjectContext& context,
                                                                    std::string osName,
                                                                    std::string osVersion,
                                                                    const Uuid& uniqueId);

  std::optional<std::string> os() const { return stringValue("os"); }
  void setOs(std::optional<std::string> value) { setString("os", std::move(value)); }
  std::optional<std::string> osVersion() const { return stringValue("osVersion"); }
  void setOsVersion(std::optional<std::string> value) { setString("osVersion", std::move(value)); }
  std::optional<std::string> uniqueIdString() const { return stringValue("uniqueIdString"); }
  void setUniqueIdString(std::optional<std::string> value) {
    setString("uniqueIdString", std::move(value));
  }
};

}  // namespace zanthe
