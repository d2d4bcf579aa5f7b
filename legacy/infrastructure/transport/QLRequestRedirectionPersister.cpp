#include "legacy/infrastructure/transport/QLRequestRedirectionPersister.hpp"

#include "core/logging/LogFactory.hpp"

namespace zanthe {

QLRedirectionObserver QLRequestRedirectionPersister::redirectionPersistingObserver(Target target) {
  return [target = std::move(target)](const QLTransportRequestPtr&,
                                      const QLHTTPTransportServerAddressImpl& moved) {
    static const std::shared_ptr<Logger> logger = LogFactory::create(kLoggerScope);
    const ZantheSDKConfiguration configuration = target.setEndpointURL(moved.url());
    logger->info("The endpoint moved to " + moved.url().toString());
    target.store->save(configuration, [](std::expected<void, Error>) {});
  };
}

}  // namespace zanthe
