// QLRequestRedirectionPersister: keeps a server's permanent move as the endpoint of the engine's
// SDK configuration and saves that configuration in the store, so the move outlives the process.
//
//   settings.redirectionObserver = QLRequestRedirectionPersister::redirectionPersistingObserver(
//       {.setEndpointURL = [&](const Url& url) { held.setEndpointURL(url); return held; },
//        .store = store});
//
// Each move is logged and saved at once; the save reports nothing.
#pragma once

#include <functional>
#include <memory>

#include "core/context/ZantheSDKConfiguration.hpp"
#include "legacy/infrastructure/transport/QLPRequestClient.hpp"
#include "persistence/DataController.hpp"
#include "platform/Url.hpp"

namespace zanthe {

class QLRequestRedirectionPersister {
 public:
  static constexpr const char* kLoggerScope = "QLRequestRedirectionPersister";

  struct Target {
    // Sets the endpoint of the engine's SDK configuration and answers the configuration it now
    // holds (the one saved).
    std::function<ZantheSDKConfiguration(const Url&)> setEndpointURL;
    std::shared_ptr<DataController> store;
  };

  // REQUIRES: both members of `target` are set.
  static QLRedirectionObserver redirectionPersistingObserver(Target target);
};

}  // namespace zanthe
