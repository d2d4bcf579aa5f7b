// ZantheSDKConfiguration: the two settings that survive a restart of the host: the product API
// endpoint and the trigger engine. The older layer builds one from each device configuration and
// saves it as an `SDKConfiguration`; on start it is read back with `fromManagedObject`.
//
//   ZantheSDKConfiguration config(TriggerEngine::native);  // default endpoint
//   SDKConfiguration stored; stored.generate(config);
//
// A value; equal when endpoint and engine are equal.
#pragma once

#include <optional>
#include <string>

#include "core/context/SDKConfiguration.hpp"
#include "core/context/TriggerEngine.hpp"
#include "platform/Url.hpp"

namespace zanthe {

class ZantheSDKConfiguration {
 public:
  static constexpr const char* kInitFunctionName = "init(managedObject:)";
  static constexpr const char* kManagedObjectLogPrefix = "SDKConfiguration managed object = ";

  // "https://<product API host>/zantheapi-v1", built once.
  static const Url& defaultEndpointURL();

  explicit ZantheSDKConfiguration(TriggerEngine triggerEngine,
                                  Url endpointURL = defaultEndpointURL());

  // Never fails: no object gives `ql` with the default endpoint; an endpoint text that is not an
  // absolute https URL with a host (http only for loopback) gives the default endpoint, with a log
  // line; an `sdkMode` other than 0 and 1 gives `native`.
  static ZantheSDKConfiguration fromManagedObject(const std::optional<SDKConfiguration>& object);

  const Url& endpointURL() const { return endpointURL_; }
  void setEndpointURL(Url url) { endpointURL_ = std::move(url); }
  TriggerEngine triggerEngine() const { return triggerEngine_; }
  void setTriggerEngine(TriggerEngine engine) { triggerEngine_ = engine; }

  // "endpointUrl = <url>\ttriggerEngine = <ql|native>".
  std::string description() const;

  bool operator==(const ZantheSDKConfiguration&) const = default;

 private:
  Url endpointURL_;
  TriggerEngine triggerEngine_;
};

}  // namespace zanthe
