#include "core/scheduling/CollatorEnvironment.hpp"

#include "core/context/ZantheSDKContext.hpp"
#include "platform/GlobalQueue.hpp"

namespace zanthe {

CollatorEnvironment CollatorEnvironment::system() {
  CollatorEnvironment environment;
  environment.clock = &Clock::system();
  environment.flushQueue = globalQueue(QualityOfService::defaultQos);
  environment.applicationState = [] { return ZantheSDKContext::shared()->applicationState(); };
  return environment;
}

}  // namespace zanthe
