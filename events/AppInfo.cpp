/*
 * Carries the application's details between three forms: the immutable AppInfo, its stored
 * MOAppInfo row and the JSON body of a notification. fromHost and fromManagedObject build the
 * object, encode writes the body, and getManagedObject finds or creates the row through storedKey.
 */
#include "events/AppInfo.hpp"

#include "core/objectstore/FetchHelpers.hpp"
#include "events/internal/RecordFields.hpp"

namespace zanthe {

// Three of these parameters are plain strings, so a caller that swaps two of them still compiles.
AppInfo::AppInfo(std::string appBuildVersion,
                 std::map<std::string, std::string> customEventMetaData,
                 std::string customerApplicationId, std::string sdkVersion, Uuid uniqueId)
    : appBuildVersion_(std::move(appBuildVersion)),
      customerApplicationId_(std::move(customerApplicationId)),
      sdkVersion_(std::move(sdkVersion)),
      customEventMetaData_(std::move(customEventMetaData)),
      uniqueId_(uniqueId) {}

std::shared_ptr<AppInfo> AppInfo::fromHost(std::map<std::string, std::string> metaData,
                                           const ProductInfo& product,
                                           const QuillonInfo& framework) {
  // No id is passed, so each call draws a new random one, and two objects with equal contents are
  // stored as different rows.
  return std::make_shared<AppInfo>(product.version, std::move(metaData), product.bundleId,
                                   framework.sdkVersion.value_or(""));
}

std::expected<std::shared_ptr<AppInfo>, Error> AppInfo::fromManagedObject(const MOAppInfo& row) {
  auto build = internal::required(row.appBuildVersion(), "appBuildVersion");
  if (!build) return std::unexpected(build.error());
  // Two layers are checked: the outer result reports metadata that could not be obtained, the
  // inner optional metadata that is not there. An empty map passes both.
  auto metaData = row.customEventMetaData();
  if (!metaData) return std::unexpected(metaData.error());
  if (!*metaData) {
    return std::unexpected(toError(EventsError::missingAttribute, "customEventMetaData"));
  }
  auto application = internal::required(row.customerApplicationId(), "customerApplicationId");
  if (!application) return std::unexpected(application.error());
  auto sdk = internal::required(row.sdkVersion(), "sdkVersion");
  if (!sdk) return std::unexpected(sdk.error());
  auto id = internal::requiredUuid(row.uniqueIdString(), "uniqueIdString");
  if (!id) return std::unexpected(id.error());
  // The row's own id is passed on, so storing the object again finds the same row.
  return std::make_shared<AppInfo>(std::move(*build), std::move(**metaData),
                                   std::move(*application), std::move(*sdk), *id);
}

json::Value AppInfo::encode() const {
  json::Value out = json::Value::object();
  out["customerApplicationId"] = customerApplicationId_;
  out["appBuildVersion"] = appBuildVersion_;
  out["sdkVersion"] = sdkVersion_;
  // An empty map leaves its key out, while the other three are written even when empty. The id is
  // used for storage and is not part of the body.
  if (!customEventMetaData_.empty())
    out["customEventMetaData"] = json::encode(customEventMetaData_);
  return out;
}

std::optional<Predicate> AppInfo::storedKey() const {
  return Predicate::equal("uniqueIdString", uniqueId_.toString());
}

std::shared_ptr<ManagedObject> AppInfo::getManagedObject(ObjectContext& context) const {
  // A row with this id is returned as it is, with no field written again. The object cannot change
  // after construction, so it has nothing newer to store.
  auto found = fetchObject<MOAppInfo>(*this, context, storedKey());
  if (!found.empty()) return found.front();
  auto made = context.insertNewObject(kEntityName);
  if (!made) return nullptr;
  // A failed insertion or a row of another class gives null, so callers must check the result
  // before using it.
  auto row = std::dynamic_pointer_cast<MOAppInfo>(*made);
  if (!row) return nullptr;
  row->setAppBuildVersion(appBuildVersion_);
  row->setCustomerApplicationId(customerApplicationId_);
  row->setCustomEventMetaData(customEventMetaData_);
  row->setSdkVersion(sdkVersion_);
  row->setUniqueIdString(uniqueId_.toString());
  return row;
}

}  // namespace zanthe
