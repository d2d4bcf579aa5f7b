// Shared set-up of the network tests: a context of its own (fake keychain, fixed installation
// reference), a local backend, and a wait that pumps the main queue.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/context/ZantheSDKContext.hpp"
#include "core/keychain/Keychain.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Uuid.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe::testing_support {

inline constexpr const char* kInstallRef = "0A1B2C3D-4E5F-6789-ABCD-EF0123456789";

// Installs a fresh shared context for the test and puts the previous one back afterwards.
class ScopedContext {
 public:
  ScopedContext() : previous_(ZantheSDKContext::shared()) {
    auto environment = ZantheSDKContext::Environment::system();
    environment.keychain = std::make_shared<Keychain>(std::make_shared<FakeSecretStore>());
    environment.legacyInstallationId = [] { return std::optional<std::string>(); };
    environment.printLine = [](const std::string&) {};
    context_ = std::make_shared<ZantheSDKContext>(environment);
    context_->setInstallRef(*Uuid::fromString(kInstallRef));
    ZantheSDKContext::setShared(context_);
  }
  ~ScopedContext() { ZantheSDKContext::setShared(previous_); }
  ZantheSDKContext& operator*() const { return *context_; }
  ZantheSDKContext* operator->() const { return context_.get(); }

 private:
  std::shared_ptr<ZantheSDKContext> previous_;
  std::shared_ptr<ZantheSDKContext> context_;
};

// Pumps the main queue until `done` holds; false after 10 s of real time.
inline bool pumpUntil(const std::function<bool()>& done) {
  return MainQueue::shared()->runUntil(done, 10.0);
}

inline std::unique_ptr<LocalBackend> startBackend() {
  auto backend = LocalBackend::start();
  EXPECT_NE(backend, nullptr) << "the local backend cannot listen";
  return backend;
}

}  // namespace zanthe::testing_support
