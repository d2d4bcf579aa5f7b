/*
 * Maps authorization statuses to names and back through one shared table, and holds the
 * process-wide instance.
 */
#include "platform/LocationAuthorization.hpp"

#include <array>
#include <utility>

namespace zanthe {
namespace {

constexpr std::array<std::pair<AuthorizationStatus, std::string_view>, 5> kNames{{
    {AuthorizationStatus::notDetermined, "notDetermined"},
    {AuthorizationStatus::restricted, "restricted"},
    {AuthorizationStatus::denied, "denied"},
    {AuthorizationStatus::authorizedAlways, "authorizedAlways"},
    {AuthorizationStatus::authorizedWhenInUse, "authorizedWhenInUse"},
}};

}  // namespace

std::string_view toString(AuthorizationStatus status) {
  for (const auto& [s, name] : kNames) {
    if (s == status) return name;
  }
  // Reached by a status without a row in kNames, so a new enumerator needs one there.
  return "notDetermined";
}

std::optional<AuthorizationStatus> fromString(std::string_view text) {
  for (const auto& [s, name] : kNames) {
    if (name == text) return s;
  }
  // Matching is exact and case-sensitive; unlike toString, an unknown name yields no value.
  return std::nullopt;
}

std::shared_ptr<LocationAuthorization> LocationAuthorization::shared() {
  // Initialization of a local static is thread-safe, so concurrent first calls get the same
  // instance.
  static const auto instance = std::make_shared<LocationAuthorization>();
  return instance;
}

}  // namespace zanthe
