// AppState: the snapshot of the host application's situation taken with a trigger event:
// battery level, last rules update, location permission, restrictions and view state. Written
// as an event's "applicationState" and stored as an "AppState" row found by its unique id.
//
//   auto state = AppState::snapshot(provider.lastRuleDownloadOrNever(), {});
//   auto body = state->encode();                 // "batteryLevel", "lastRuleUpdate", ...
//   auto rebuilt = AppState::fromManagedObject(row);
//
// Immutable after construction: may be shared between threads and events.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/objectstore/Persistable.hpp"
#include "events/AppStateSources.hpp"
#include "persistence/model/MOAppState.hpp"
#include "platform/Date.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

// Texts of the location authorization status by raw value; "unknown" outside 0 to 4.
std::string_view locationPermissionText(int authorizationStatusRawValue);
// Texts of the device orientation by raw value; "Unknown" outside 1 to 6.
std::string_view deviceOrientationText(int orientationRawValue);

inline constexpr std::string_view kLocationManagerNotInitialized = "Not initialized";

class AppState final : public Persistable {
 public:
  static constexpr const char* kEntityName = "AppState";

  AppState(double batteryLevel, Date lastRuleDownload, std::string locationPermission,
           std::vector<std::string> osRestrictions, std::string viewState,
           Uuid uniqueId = Uuid::random());

  // Reads the battery, the location manager and the view state now; -1 for an unknown battery
  // level, "Not initialized" while there is no public location manager.
  static std::shared_ptr<AppState> snapshot(
      Date lastRuleDownload, std::vector<std::string> osRestrictions,
      const AppStateSources& sources = AppStateSources::current());
  static std::expected<std::shared_ptr<AppState>, Error> fromManagedObject(const MOAppState& row);

  // The same five values under a new identity; nothing is read again.
  std::shared_ptr<AppState> copy() const;

  std::expected<json::Value, Error> encode() const;

  std::string entityName() const override { return kEntityName; }
  std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const override;
  std::optional<Predicate> storedKey() const override;

  double batteryLevel() const { return batteryLevel_; }
  Date lastRuleDownload() const { return lastRuleDownload_; }
  const std::string& locationPermission() const { return locationPermission_; }
  const std::vector<std::string>& osRestrictions() const { return osRestrictions_; }
  const std::string& viewState() const { return viewState_; }
  const Uuid& uniqueId() const { return uniqueId_; }

 private:
  const Uuid uniqueId_;
  const double batteryLevel_;
  const Date lastRuleDownload_;
  const std::string locationPermission_;
  const std::vector<std::string> osRestrictions_;
  const std::string viewState_;
};

}  // namespace zanthe
