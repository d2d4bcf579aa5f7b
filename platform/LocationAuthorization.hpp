// LocationAuthorization: whether, and when, the user lets this application use location. Raw
// values are the platform's (3 is "always").
//
//   if (LocationAuthorization::shared()->authorizationStatus() ==
//   AuthorizationStatus::authorizedAlways)
//   LocationAuthorization::shared()->setAuthorizationStatus(AuthorizationStatus::denied);  // host
//
// A Linux process needs no permission to use the positions its host feeds it, so the status is
// whatever the host last reported, `authorizedAlways` until it reports otherwise. Thread-safe
// (an atomic).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

namespace zanthe {

enum class AuthorizationStatus {
  notDetermined = 0,
  restricted = 1,
  denied = 2,
  authorizedAlways = 3,
  authorizedWhenInUse = 4,
};

std::string_view toString(AuthorizationStatus status);
std::optional<AuthorizationStatus> fromString(std::string_view text);

class LocationAuthorization {
 public:
  explicit LocationAuthorization(
      AuthorizationStatus initial = AuthorizationStatus::authorizedAlways)
      : status_(initial) {}

  AuthorizationStatus authorizationStatus() const { return status_.load(); }
  void setAuthorizationStatus(AuthorizationStatus status) { status_.store(status); }

  // The process-wide instance, made on first use.
  static std::shared_ptr<LocationAuthorization> shared();

 private:
  std::atomic<AuthorizationStatus> status_;
};

}  // namespace zanthe
