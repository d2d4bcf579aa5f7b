#include "network/ObjcVeltrixAPITriggers.hpp"

#include "network/UnitResponse.hpp"

namespace zanthe {

namespace {

VeltrixAPIEnvironment withBridgeDefaults(VeltrixAPIEnvironment environment) {
  const VeltrixAPIEnvironment defaults;
  environment.retryDelaySeed = defaults.retryDelaySeed;
  environment.timeout = defaults.timeout;
  return environment;
}

}  // namespace

ObjcVeltrixAPITriggers::ObjcVeltrixAPITriggers(Url endpoint, VeltrixAPIEnvironment environment)
    : client_(std::move(endpoint), withBridgeDefaults(std::move(environment))) {}

void ObjcVeltrixAPITriggers::postWithNotification(std::shared_ptr<const Envelope> notification,
                                                  std::function<void()> success,
                                                  std::function<void(const ApiError&)> failure) {
  client_.post<UnitResponse>(std::move(notification), RetryStrategy::tryFor(kMaxDelaySeconds),
                             [success = std::move(success), failure = std::move(failure)](
                                 VeltrixAPI::Outcome<UnitResponse> outcome) {
                               if (outcome) {
                                 if (success) success();
                               } else if (failure) {
                                 failure(outcome.error());
                               }
                             });
}

}  // namespace zanthe
