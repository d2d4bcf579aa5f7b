#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/ZantheSDKContext.hpp"
#include "testing/ExitRace.hpp"
#include "testing/FakeSecretStore.hpp"

namespace zanthe {
namespace {

ZantheSDKContext::Environment quietEnvironment(std::shared_ptr<FakeSecretStore> store,
                                               std::atomic<int>& resolutions) {
  ZantheSDKContext::Environment environment;
  environment.keychain = std::make_shared<Keychain>(std::move(store));
  environment.legacyInstallationId = [&resolutions]() -> std::optional<std::string> {
    ++resolutions;
    return std::nullopt;
  };
  environment.printLine = [](const std::string&) {};
  return environment;
}

// Starts `count` threads that wait for one signal, then run `work(i)`.
template <typename Work>
void runTogether(int count, Work work) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&go, &work, i] {
      while (!go.load()) std::this_thread::yield();
      work(i);
    });
  }
  go = true;
  for (auto& t : threads) t.join();
}

TEST(ZantheSDKContextConcurrencyTest, ConcurrentFirstReadsResolveOneInstallRef) {
  for (int round = 0; round < 20; ++round) {
    auto store = std::make_shared<FakeSecretStore>();
    std::atomic<int> resolutions{0};
    ZantheSDKContext context(quietEnvironment(store, resolutions));
    constexpr int kThreads = 8;
    std::vector<std::string> seen(kThreads);
    runTogether(kThreads, [&](int i) { seen[i] = context.installRef().toString(); });
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(resolutions.load(), 1);
    EXPECT_EQ(store->item(toString(KeychainKeys::installRef)), seen.front());
  }
}

TEST(ZantheSDKContextConcurrencyTest, ConfigurationIsSwappedWhole) {
  auto store = std::make_shared<FakeSecretStore>();
  std::atomic<int> resolutions{0};
  ZantheSDKContext context(quietEnvironment(store, resolutions));
  std::atomic<bool> torn{false};
  runTogether(6, [&](int i) {
    for (int n = 0; n < 300; ++n) {
      if (i < 2) {
        // Writers: configurations whose two fields always agree.
        Configuration next = Configuration::defaultConfiguration();
        next.telemetryBatchSize = n + 1;
        next.telemetryQueueSize = (n + 1) * 10;
        context.setConfiguration(next);
        context.setApplicationState(n % 2 ? SDKApplicationState::background
                                          : SDKApplicationState::foreground);
      } else {
        const Configuration seen = context.configuration();
        if (seen.telemetryQueueSize != 8192 &&
            seen.telemetryQueueSize != seen.telemetryBatchSize * 10) {
          torn = true;
        }
        (void)context.applicationState();
        (void)context.installRef();
      }
    }
  });
  EXPECT_FALSE(torn.load());
  EXPECT_EQ(resolutions.load(), 1);
}

// The shared context lives until the process ends: background queues may still read it while
// the process runs its exit handlers.
TEST(ZantheSDKContextConcurrencyTest, SharedStaysReadableWhileTheProcessExits) {
  expectReadableWhileExiting([] { (void)ZantheSDKContext::shared()->applicationState(); });
}

}  // namespace
}  // namespace zanthe
