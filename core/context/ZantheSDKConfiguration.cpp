#include "core/context/ZantheSDKConfiguration.hpp"

#include <stdexcept>

#include "core/context/EndpointUrl.hpp"
#include "core/context/ZantheSDKConstants.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/logging/QLLogMsg.hpp"

namespace zanthe {
namespace {

const std::shared_ptr<Logger>& logger() {
  static const std::shared_ptr<Logger> instance = LogFactory::create("ZantheSDKConfiguration");
  return instance;
}

}  // namespace

const Url& ZantheSDKConfiguration::defaultEndpointURL() {
  static const Url value = [] {
    auto url = Url::parse(ZantheSDKConstants::defaultEndpointUrl());
    if (!url) throw std::logic_error("the product API host build setting does not form a URL");
    return *url;
  }();
  return value;
}

ZantheSDKConfiguration::ZantheSDKConfiguration(TriggerEngine triggerEngine, Url endpointURL)
    : endpointURL_(std::move(endpointURL)), triggerEngine_(triggerEngine) {}

ZantheSDKConfiguration ZantheSDKConfiguration::fromManagedObject(
    const std::optional<SDKConfiguration>& object) {
  if (auto log = QLLogMsg::sharedLogMsg()) {
    log->output(0, kInitFunctionName, __LINE__,
                std::string(kManagedObjectLogPrefix) + (object ? object->description() : "nil"));
  }
  if (!object) return ZantheSDKConfiguration(TriggerEngine::ql);
  Url endpoint = defaultEndpointURL();
  if (auto stored = validatedEndpointUrl(object->endpointUrl.value_or(""))) {
    endpoint = *stored;
  } else {
    logger()->warn("Stored endpoint not used, taking the default endpoint: " +
                   stored.error().message);
  }
  // An unknown stored mode means native, not the framework's own engine.
  const TriggerEngine engine =
      triggerEngineFromRawValue(object->sdkMode).value_or(TriggerEngine::native);
  return ZantheSDKConfiguration(engine, std::move(endpoint));
}

std::string ZantheSDKConfiguration::description() const {
  return "endpointUrl = " + endpointURL_.toString() +
         "\ttriggerEngine = " + std::string(toString(triggerEngine_));
}

}  // namespace zanthe
