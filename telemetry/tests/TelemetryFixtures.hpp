// What the telemetry tests share: the device, network, host bundle and framework context installed
// as the shared ones for the life of a fixture, and a service on manual executors and timers.
#pragma once

#include <atomic>
#include <memory>

#include "core/context/ZantheSDKContext.hpp"
#include "core/scheduling/DefaultScheduler.hpp"
#include "platform/BundleInfo.hpp"
#include "platform/Device.hpp"
#include "platform/NetworkInfoSource.hpp"
#include "telemetry/Telemetry.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/FakeDevice.hpp"
#include "testing/FakeNetworkInfoSource.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/FakeTelemetryUploader.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe::testing_support {

inline const Uuid kInstallRef = Uuid::fromString("6B29FC40-CA47-4E5D-B6A4-0A6E2D1F9B01").value();

inline BundleInfo hostBundle() {
  BundleInfo bundle;
  bundle.mainBundleIdentifier = "com.example.host";
  bundle.mainBundleInfo = nlohmann::ordered_json{
      {"CFBundleName", "Host"}, {"CFBundleVersion", "42"}, {"CFBundleShortVersionString", "3.1"}};
  return bundle;
}

// A context that touches no keychain, prints nothing and has a fixed installation reference.
inline std::shared_ptr<ZantheSDKContext> makeContext() {
  auto context = makeTestSdkContext(kInstallRef);
  context->setSdkVersion("2.0.1");
  context->setSdkBuild("77");
  return context;
}

// Installs fakes as the shared device, network source, host bundle and context; puts the
// defaults back afterwards.
class SharedFakes {
 public:
  SharedFakes() {
    Device::setShared(device);
    NetworkInfoSource::setShared(network);
    previousBundle_ = BundleInfo::current();
    BundleInfo::setCurrent(hostBundle());
    previousContext_ = ZantheSDKContext::shared();
    ZantheSDKContext::setShared(context);
  }
  ~SharedFakes() {
    ZantheSDKContext::setShared(previousContext_);
    BundleInfo::setCurrent(previousBundle_);
    NetworkInfoSource::setShared(nullptr);
    Device::setShared(nullptr);
  }
  SharedFakes(const SharedFakes&) = delete;
  SharedFakes& operator=(const SharedFakes&) = delete;

  std::shared_ptr<FakeDevice> device =
      std::make_shared<FakeDevice>("Test Phone", "TestOS", "17.2", "Model9,1");
  std::shared_ptr<FakeNetworkInfoSource> network = std::make_shared<FakeNetworkInfoSource>();
  std::shared_ptr<ZantheSDKContext> context = makeContext();

 private:
  BundleInfo previousBundle_;
  std::shared_ptr<ZantheSDKContext> previousContext_;
};

}  // namespace zanthe::testing_support
