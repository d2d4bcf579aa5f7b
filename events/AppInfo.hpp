// AppInfo: the host application and the framework as a notification names them: the host's
// version and bundle identifier, the framework's version and the host's custom event metadata.
//
//   auto app = AppInfo::fromHost({{"campaign", "spring"}});   // reads the bundle and the context
//   auto body = app->encode();   // "customerApplicationId", "appBuildVersion", "sdkVersion", ...
//
// Immutable after construction.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>

#include "core/context/ProductInfo.hpp"
#include "core/context/QuillonInfo.hpp"
#include "core/objectstore/Persistable.hpp"
#include "persistence/model/MOAppInfo.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class AppInfo final : public Persistable {
 public:
  static constexpr const char* kEntityName = "AppInfo";

  AppInfo(std::string appBuildVersion, std::map<std::string, std::string> customEventMetaData,
          std::string customerApplicationId, std::string sdkVersion,
          Uuid uniqueId = Uuid::random());

  // The host's short version string and bundle identifier, the framework version (empty when
  // the context has none) and the given metadata.
  static std::shared_ptr<AppInfo> fromHost(std::map<std::string, std::string> metaData,
                                           const ProductInfo& product = ProductInfo(),
                                           const QuillonInfo& framework = QuillonInfo());
  static std::expected<std::shared_ptr<AppInfo>, Error> fromManagedObject(const MOAppInfo& row);

  json::Value encode() const;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;
  std::optional<Predicate> storedKey() const override;

  const std::string& appBuildVersion() const { return appBuildVersion_; }
  const std::string& customerApplicationId() const { return customerApplicationId_; }
  const std::string& sdkVersion() const { return sdkVersion_; }
  const std::map<std::string, std::string>& customEventMetaData() const {
    return customEventMetaData_;
  }
  const Uuid& uniqueId() const { return uniqueId_; }

 private:
  const std::string appBuildVersion_;
  const std::string customerApplicationId_;
  const std::string sdkVersion_;
  const std::map<std::string, std::string> customEventMetaData_;
  const Uuid uniqueId_;
};

}  // namespace zanthe
