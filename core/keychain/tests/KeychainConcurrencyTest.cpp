/*
 * Runs keychain reads on several threads against a file-based store in a temporary directory,
 * first with a settled item and then while it is being rewritten. Threads report through their own
 * slot or through atomic counters, which are checked after all of them have been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/keychain/Keychain.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

TEST(KeychainConcurrencyTest, ConcurrentFirstReadsGiveOneValue) {
  TemporaryDirectory dir;
  auto store = std::make_shared<FileSecretStore>(dir.path() / "secrets");
  ASSERT_TRUE(
      Keychain(store).set("A1B2C3D4-0000-4000-8000-00000000000A", KeychainKeys::installRef));

  constexpr int kReaders = 8;
  // Sized up front so that each thread writes its own element; the vector never grows while they
  // run, and no lock is needed.
  std::vector<std::optional<std::string>> seen(kReaders);
  std::vector<std::thread> threads;
  for (int i = 0; i < kReaders; ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, i] { seen[i] = Keychain(store).get(KeychainKeys::installRef); });
  }
  for (auto& t : threads) t.join();
  for (const auto& value : seen) EXPECT_EQ(value, "A1B2C3D4-0000-4000-8000-00000000000A");
}

TEST(KeychainConcurrencyTest, ReadsDuringRewritesNeverFindTheKeyEmpty) {
  TemporaryDirectory dir;
  auto store = std::make_shared<FileSecretStore>(dir.path() / "secrets");
  const std::string values[] = {"first-value", "second-value"};
  // Stored before the readers start, so an absent value seen later cannot be the time before the
  // first write.
  ASSERT_TRUE(Keychain(store).set(values[0], KeychainKeys::apiKey));

  std::atomic<bool> done{false};
  std::atomic<int> absent{0};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      // A store of its own on the same files, as another process would have.
      Keychain keychain(std::make_shared<FileSecretStore>(store->root()));
      while (!done.load()) {
        const auto value = keychain.get(KeychainKeys::apiKey);
        if (!value) {
          ++absent;
        } else if (*value != values[0] && *value != values[1]) {
          // Counts text that is neither of the two values, such as a mixture of both or a part of
          // one.
          ++torn;
        }
      }
    });
  }
  Keychain writer(store);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(writer.set(values[i % 2], KeychainKeys::apiKey));
  // Must come before the joins, since the readers loop until they see it.
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(absent.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace zanthe
