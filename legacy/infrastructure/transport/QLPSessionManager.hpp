// QLPSessionManager: the authentication session of the older layer as its request clients see
// it. `authenticationState` is observable under kAuthenticationStateKey (every set posts a
// setting change, old then new value as std::int64_t).
//
//   manager->addObserverBlock(block, QLPSessionManager::kAuthenticationStateKey);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "legacy/infrastructure/observables/QLKVObserver.hpp"
#include "legacy/infrastructure/transport/QLCredentials.hpp"
#include "platform/Error.hpp"

namespace zanthe {

enum QLAuthenticationState : std::int64_t {
  QLAuthenticationStateNotAuthenticated = 0,
  QLAuthenticationStateAuthenticating = 1,
  QLAuthenticationStateAuthenticated = 2,
};

class QLPSessionManager : public QLKVObservable {
 public:
  static constexpr const char* kAuthenticationStateKey = "authenticationState";

  virtual void authenticateWithCredentials(const QLCredentials& credentials) = 0;
  virtual void logOut() = 0;
  virtual void logOutWithError(const Error& error) = 0;
  virtual std::optional<QLCredentials> credentials() const = 0;
  virtual std::int64_t authenticationState() const = 0;
};

}  // namespace zanthe
