// makeTestSdkContext: an SDK context whose environment touches nothing of the machine: an
// in-memory keychain, no older-layer id, an empty bundle, a fixed device model, no printing.
//
//   auto context = makeTestSdkContext(installRef);
//   ZantheSDKContext::setShared(context);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/context/ZantheSDKContext.hpp"
#include "core/keychain/Keychain.hpp"
#include "testing/FakeSecretStore.hpp"

namespace zanthe {

inline std::shared_ptr<ZantheSDKContext> makeTestSdkContext(const Uuid& installRef) {
  ZantheSDKContext::Environment environment;
  environment.keychain = std::make_shared<Keychain>(std::make_shared<FakeSecretStore>());
  environment.legacyInstallationId = [] { return std::optional<std::string>(); };
  environment.bundleInfo = [] { return BundleInfo{}; };
  environment.deviceModel = [] { return std::string("Model9,1"); };
  environment.printLine = [](const std::string&) {};
  auto context = std::make_shared<ZantheSDKContext>(environment);
  context->setInstallRef(installRef);
  return context;
}

}  // namespace zanthe
