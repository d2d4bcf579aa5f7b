#include "legacy/infrastructure/transport/QLRequestRedirectionPersister.hpp"

#include "core/logging/LogFactory.hpp"

namespace zanthe {

QLRedirectionObserver QLRequestRedirectionPersister::redirectionPersistingObserver(
    std::shared_ptr<QLSharedConfiguration> configuration) {
  return [configuration = std::move(configuration)](const QLTransportRequestPtr&,
                                                    const QLHTTPTransportServerAddressImpl& moved) {
    static const std::shared_ptr<Logger> logger =
        LogFactory::create("QLRequestRedirectionPersister");
    const auto previous = configuration->endpointAddress();
    logger->info("The endpoint moved from " + (previous ? previous->toString() : "none") + " to " +
                 moved.url().toString());
    configuration->setEndpointAddress(moved.url());
    configuration->synchronize();
  };
}

}  // namespace zanthe
