#include "events/AppState.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/objectstore/FetchHelpers.hpp"
#include "events/internal/RecordFields.hpp"

namespace zanthe {
namespace {

// The battery level in plain decimal notation: a whole level as an integer (1, -1), else the
// number as it is (0.5).
std::expected<json::Value, Error> plainDecimal(double value) {
  if (!std::isfinite(value))
    return std::unexpected(toError(EventsError::invalidValue, "batteryLevel"));
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    return json::Value(static_cast<std::int64_t>(value));
  }
  return json::Value(value);
}

}  // namespace

std::string_view locationPermissionText(int raw) {
  constexpr std::array<std::string_view, 5> kTexts = {"not_determined", "restricted", "denied",
                                                      "always", "while_using"};
  if (raw < 0 || raw >= static_cast<int>(kTexts.size())) return "unknown";
  return kTexts[static_cast<std::size_t>(raw)];
}

std::string_view deviceOrientationText(int raw) {
  constexpr std::array<std::string_view, 7> kTexts = {
      "Unknown", "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight",
      "FaceUp",  "FaceDown"};
  if (raw < 0 || raw >= static_cast<int>(kTexts.size())) return "Unknown";
  return kTexts[static_cast<std::size_t>(raw)];
}

AppState::AppState(double batteryLevel, Date lastRuleDownload, std::string locationPermission,
                   std::vector<std::string> osRestrictions, std::string viewState, Uuid uniqueId)
    : uniqueId_(uniqueId),
      batteryLevel_(batteryLevel),
      lastRuleDownload_(lastRuleDownload),
      locationPermission_(std::move(locationPermission)),
      osRestrictions_(std::move(osRestrictions)),
      viewState_(std::move(viewState)) {}

std::shared_ptr<AppState> AppState::snapshot(Date lastRuleDownload,
                                             std::vector<std::string> osRestrictions,
                                             const AppStateSources& sources) {
  const double battery = sources.battery ? static_cast<double>(sources.battery->level()) : -1.0;
  const std::string permission = sources.locationManager
                                     ? std::string(locationPermissionText(
                                           sources.locationManager->authorizationStatusRawValue()))
                                     : std::string(kLocationManagerNotInitialized);
  const auto context = sources.context ? sources.context : ZantheSDKContext::shared();
  return std::make_shared<AppState>(battery, lastRuleDownload, permission,
                                    std::move(osRestrictions),
                                    std::string(toString(context->applicationState())));
}

std::expected<std::shared_ptr<AppState>, Error> AppState::fromManagedObject(const MOAppState& row) {
  auto battery = internal::required(row.batteryLevel(), "batteryLevel");
  if (!battery) return std::unexpected(battery.error());
  auto lastRule = internal::required(row.lastRuleDownload(), "lastRuleDownload");
  if (!lastRule) return std::unexpected(lastRule.error());
  auto permission = internal::required(row.locationPermission(), "locationPermission");
  if (!permission) return std::unexpected(permission.error());
  auto restrictions = row.osRestrictions();
  if (!restrictions) return std::unexpected(restrictions.error());
  auto view = internal::required(row.viewState(), "viewState");
  if (!view) return std::unexpected(view.error());
  auto id = internal::requiredUuid(row.uniqueIdString(), "uniqueIdString");
  if (!id) return std::unexpected(id.error());
  return std::make_shared<AppState>(*battery, *lastRule, std::move(*permission),
                                    restrictions->value_or(std::vector<std::string>{}),
                                    std::move(*view), *id);
}

std::shared_ptr<AppState> AppState::copy() const {
  return std::make_shared<AppState>(batteryLevel_, lastRuleDownload_, locationPermission_,
                                    osRestrictions_, viewState_);
}

std::expected<json::Value, Error> AppState::encode() const {
  auto battery = plainDecimal(batteryLevel_);
  if (!battery) return std::unexpected(battery.error());
  json::Value out = json::Value::object();
  out["batteryLevel"] = std::move(*battery);
  out["lastRuleUpdate"] = lastRuleDownload_.utcText();
  out["locationPermission"] = locationPermission_;
  if (!osRestrictions_.empty()) out["osRestrictions"] = osRestrictions_;
  out["viewState"] = viewState_;
  return out;
}

std::optional<Predicate> AppState::storedKey() const {
  return Predicate::equal("uniqueIdString", uniqueId_.toString());
}

std::shared_ptr<ManagedObject> AppState::getManagedObject(ObjectContext& context) const {
  auto found = fetchObject<MOAppState>(*this, context, storedKey());
  if (!found.empty()) return found.front();
  auto made = context.insertNewObject(kEntityName);
  if (!made) return nullptr;
  auto row = std::dynamic_pointer_cast<MOAppState>(*made);
  if (!row) return nullptr;
  row->setLastRuleDownload(lastRuleDownload_);
  row->setOsRestrictions(osRestrictions_);
  row->setLocationPermission(locationPermission_);
  row->setViewState(viewState_);
  row->setBatteryLevel(batteryLevel_);
  row->setUniqueIdString(uniqueId_.toString());
  return row;
}

}  // namespace zanthe
