#include "core/context/SDKConfiguration.hpp"

#include "core/context/ZantheSDKConfiguration.hpp"

namespace zanthe {

void SDKConfiguration::generate(const ZantheSDKConfiguration& configuration) {
  endpointUrl = configuration.endpointURL().toString();
  sdkMode = static_cast<std::int16_t>(rawValue(configuration.triggerEngine()));
}

std::string SDKConfiguration::description() const {
  return std::string("SDKConfiguration(endpointUrl: ") + endpointUrl.value_or("nil") +
         ", sdkMode: " + std::to_string(sdkMode) + ")";
}

}  // namespace zanthe
