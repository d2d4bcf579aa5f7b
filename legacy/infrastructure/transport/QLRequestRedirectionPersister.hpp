// QLRequestRedirectionPersister: stores a server's permanent move as the configured endpoint,
// so later sessions start at the new address.
//
//   settings.redirectionObserver =
//       QLRequestRedirectionPersister::redirectionPersistingObserver(configuration);
//
// Each move is logged (old and new address) and written to the store at once.
#pragma once

#include <memory>

#include "legacy/infrastructure/configuration/QLSharedConfiguration.hpp"
#include "legacy/infrastructure/transport/QLPRequestClient.hpp"

namespace zanthe {

class QLRequestRedirectionPersister {
 public:
  // REQUIRES: configuration is not null.
  static QLRedirectionObserver redirectionPersistingObserver(
      std::shared_ptr<QLSharedConfiguration> configuration);
};

}  // namespace zanthe
