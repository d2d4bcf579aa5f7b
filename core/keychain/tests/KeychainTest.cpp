#include "core/keychain/Keychain.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/logging/QLLogMsg.hpp"
#include "platform/BundleInfo.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

using LogLine = CapturingLogMsg::LogLine;

void setBundleIdentifier(std::optional<std::string> identifier) {
  BundleInfo info = BundleInfo::buildDefaults();
  info.mainBundleIdentifier = std::move(identifier);
  BundleInfo::setCurrent(std::move(info));
}

class KeychainTest : public testing::Test {
 protected:
  void SetUp() override {
    setBundleIdentifier("com.example.courier");
    QLLogMsg::setSharedLogMsg(log_);
  }
  void TearDown() override {
    QLLogMsg::setSharedLogMsg(nullptr);
    BundleInfo::setCurrent(BundleInfo::buildDefaults());
  }

  std::shared_ptr<CapturingLogMsg> log_ = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<FakeSecretStore> store_ = std::make_shared<FakeSecretStore>();
  Keychain keychain_{store_};
};

TEST(KeychainKeysTest, RawValuesAndAccounts) {
  struct Case {
    int raw;
    KeychainKeys key;
    const char* suffix;
  };
  const Case cases[] = {{0, KeychainKeys::apiKey, ".zantheAccess.apiKey"},
                        {1, KeychainKeys::urlKey, ".zantheAccess.urlKey"},
                        {2, KeychainKeys::installRef, ".zantheSDK.installRef"}};
  setBundleIdentifier(std::nullopt);
  for (const Case& c : cases) {
    EXPECT_EQ(keychainKeysFromRawValue(c.raw), c.key);
    EXPECT_EQ(rawValue(c.key), c.raw);
    EXPECT_EQ(toString(c.key), std::string("Quillon") + c.suffix);
  }
  EXPECT_EQ(keychainKeysFromRawValue(3), std::nullopt);
  EXPECT_EQ(keychainKeysFromRawValue(-1), std::nullopt);

  // The prefix is looked up at every use, never cached.
  setBundleIdentifier("com.example.courier");
  EXPECT_EQ(toString(KeychainKeys::installRef), "com.example.courier.zantheSDK.installRef");
  BundleInfo::setCurrent(BundleInfo::buildDefaults());
}

TEST_F(KeychainTest, ReadOfMissingItemIsAbsentAndLogsNotFound) {
  EXPECT_EQ(keychain_.get(KeychainKeys::apiKey), std::nullopt);
  const auto lines = log_->take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 0);
  EXPECT_EQ(lines[0].function, "get(forKey:)");
  EXPECT_EQ(lines[0].message, "Get forKey com.example.courier.zantheAccess.apiKey is -25300");
}

TEST_F(KeychainTest, WriteThenReadGivesTheLatestText) {
  ASSERT_TRUE(keychain_.set("first", KeychainKeys::urlKey));
  EXPECT_EQ(keychain_.get(KeychainKeys::urlKey), "first");
  ASSERT_TRUE(keychain_.set("second", KeychainKeys::urlKey));
  EXPECT_EQ(keychain_.get(KeychainKeys::urlKey), "second");
  EXPECT_EQ(keychain_.get(KeychainKeys::apiKey), std::nullopt);  // keys do not share items
}

TEST_F(KeychainTest, EmptyTextReadsBackAsEmptyNotAbsent) {
  ASSERT_TRUE(keychain_.set("", KeychainKeys::apiKey));
  EXPECT_EQ(store_->item("com.example.courier.zantheAccess.apiKey"), "");
  EXPECT_EQ(keychain_.get(KeychainKeys::apiKey), "");
}

TEST_F(KeychainTest, WriteLogsOneLineWithStatusAndNeverTheValue) {
  ASSERT_TRUE(keychain_.set("s3cret-api-key", KeychainKeys::apiKey));
  ASSERT_TRUE(keychain_.set("s3cret-api-key-2", KeychainKeys::apiKey));
  const auto lines = log_->take();
  ASSERT_EQ(lines.size(), 2u);
  for (const LogLine& line : lines) {
    EXPECT_EQ(line.function, "set(value:forKey:)");
    EXPECT_EQ(line.message, "Set forKey com.example.courier.zantheAccess.apiKey is 0");
    EXPECT_EQ(line.message.find("s3cret"), std::string::npos);
  }
  // Replaced in place: the item was never removed on the way.
  EXPECT_EQ(store_->calls(), (std::vector<std::string>{"add", "add", "update"}));
}

TEST_F(KeychainTest, FailingStoreKeepsTheOldItem) {
  ASSERT_TRUE(keychain_.set("C0FFEE00-0000-4000-8000-000000000001", KeychainKeys::installRef));
  log_->take();
  store_->failWrites(SecretStatus::io);
  EXPECT_FALSE(keychain_.set("C0FFEE00-0000-4000-8000-000000000002", KeychainKeys::installRef));
  store_->failWrites(std::nullopt);
  EXPECT_EQ(keychain_.get(KeychainKeys::installRef), "C0FFEE00-0000-4000-8000-000000000001");
  const auto lines = log_->take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, "Set forKey com.example.courier.zantheSDK.installRef is -36");
}

TEST_F(KeychainTest, TextThatIsNotUtf8IsRefusedWithoutTouchingTheStore) {
  const std::string invalid[] = {"\xff", "\xc0\xaf", "\xed\xa0\x80", "abc\xe2\x82"};
  for (const std::string& value : invalid) {
    EXPECT_FALSE(keychain_.set(value, KeychainKeys::apiKey));
  }
  EXPECT_TRUE(store_->calls().empty());
  EXPECT_TRUE(log_->take().empty());
  EXPECT_TRUE(keychain_.set("Z\xc3\xbcrich \xf0\x9f\x93\x8d", KeychainKeys::apiKey));
}

TEST_F(KeychainTest, StoredBytesThatAreNotUtf8ReadAsAbsent) {
  store_->putItem("com.example.courier.zantheAccess.apiKey", "\xfe\xff");
  EXPECT_EQ(keychain_.get(KeychainKeys::apiKey), std::nullopt);
  EXPECT_EQ(log_->take().at(0).message, "Get forKey com.example.courier.zantheAccess.apiKey is 0");
}

TEST_F(KeychainTest, ReadFailureIsAbsentAndLogged) {
  store_->putItem("com.example.courier.zantheAccess.apiKey", "k");
  store_->failReads(SecretStatus::io);
  EXPECT_EQ(keychain_.get(KeychainKeys::apiKey), std::nullopt);
  EXPECT_EQ(log_->take().at(0).message,
            "Get forKey com.example.courier.zantheAccess.apiKey is -36");
}

TEST_F(KeychainTest, RemoveReportsWhetherAnItemWent) {
  EXPECT_FALSE(keychain_.remove(KeychainKeys::urlKey));
  ASSERT_TRUE(keychain_.set("https://example.test", KeychainKeys::urlKey));
  EXPECT_TRUE(keychain_.remove(KeychainKeys::urlKey));
  EXPECT_EQ(keychain_.get(KeychainKeys::urlKey), std::nullopt);
  const auto lines = log_->take();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].function, "delete(forKey:)");
  EXPECT_EQ(lines[0].message, "Delete forKey com.example.courier.zantheAccess.urlKey is -25300");
  EXPECT_EQ(lines[2].message, "Delete forKey com.example.courier.zantheAccess.urlKey is 0");
}

TEST_F(KeychainTest, WorksWithoutALogService) {
  QLLogMsg::setSharedLogMsg(nullptr);
  EXPECT_TRUE(keychain_.set("v", KeychainKeys::apiKey));
  EXPECT_EQ(keychain_.get(KeychainKeys::apiKey), "v");
  EXPECT_TRUE(log_->take().empty());
}

TEST_F(KeychainTest, DefaultStoreIsTheSharedOneAndItemsOutliveInstances) {
  TemporaryDirectory dir;
  SecretStore::setShared(std::make_shared<FileSecretStore>(dir.path() / "secrets"));
  ASSERT_TRUE(Keychain().set("1E0E3C1A-1111-4222-8333-444455556666", KeychainKeys::installRef));
  EXPECT_EQ(Keychain().get(KeychainKeys::installRef), "1E0E3C1A-1111-4222-8333-444455556666");
  SecretStore::setShared(nullptr);
}

}  // namespace
}  // namespace zanthe
