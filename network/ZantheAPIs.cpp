#include "network/ZantheAPIs.hpp"

#include <cstdio>
#include <utility>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"

namespace zanthe {

namespace {

const std::shared_ptr<Logger>& logger() {
  static const std::shared_ptr<Logger> instance = LogFactory::create(ZantheAPIs::kLoggerScope);
  return instance;
}

}  // namespace

void ZantheAPIs::getZantheAPIUrl(const std::string& apiKey, Completion completion,
                                 std::shared_ptr<ZantheAPI> api,
                                 std::shared_ptr<Executor> callbackQueue) {
  const auto fail = [apiKey](const Completion& done, Error error) {
    const std::string text = GlobalConfigUrl::redacted(error.localizedDescription, apiKey);
    logger()->info(text);
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
    error.localizedDescription = text;
    done(std::nullopt, std::move(error));
  };
  api->fetchZantheAPIUrlForAPIKey(apiKey).whenSettled(
      [completion = std::move(completion), fail](const Promise<GlobalConfigUrl>::Result& result) {
        if (!result) {
          fail(completion, Error::from(result.error()));
          return;
        }
        auto product = result->productApiUrl();
        auto notification = result->notificationApiUrl();
        if (!product || !notification) {
          fail(completion,
               Error{kInvalidRecordDomain, 0,
                     "The global configuration record holds a URL that cannot be used."});
          return;
        }
        ZantheSDKContext::shared()->setNotificationUrl(*notification);
        completion(*product, std::nullopt);
      },
      std::move(callbackQueue));
}

}  // namespace zanthe
