#include "core/context/ZantheSDKContext.hpp"

#include <gtest/gtest.h>

#include "core/context/QLConfiguration.hpp"
#include "core/context/ZantheSDKConstants.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/InMemoryUserDefaults.hpp"

namespace zanthe {
namespace {

constexpr const char* kLegacyId = "0F6E8B0C-1D2E-4F30-9A4B-5C6D7E8F9A0B";

class ZantheSDKContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(defaults_);
    environment_ = ZantheSDKContext::Environment::system();
    environment_.keychain = std::make_shared<Keychain>(store_);
    environment_.printLine = [this](const std::string& line) { printed_.push_back(line); };
    environment_.deviceModel = [] { return std::string("iPhone10,3"); };
    environment_.bundleInfo = [] { return BundleInfo{}; };
  }
  void TearDown() override { UserDefaults::setStandard(nullptr); }

  std::optional<std::string> keychainItem() const {
    return store_->item(toString(KeychainKeys::installRef));
  }
  void putLegacyId(const UserDefaults::Value& value) {
    auto store = QLConfiguration::configurationWithSuffix(QLConfiguration::kDeviceSuffix);
    store->setObject(value, QLConfiguration::kDeviceInstallationIdKey);
    store->synchronize();
  }

  std::shared_ptr<InMemoryUserDefaults> defaults_ = std::make_shared<InMemoryUserDefaults>();
  std::shared_ptr<FakeSecretStore> store_ = std::make_shared<FakeSecretStore>();
  ZantheSDKContext::Environment environment_;
  std::vector<std::string> printed_;
};

TEST_F(ZantheSDKContextTest, StartsWithTheSpecifiedValues) {
  ZantheSDKContext context(environment_);
  EXPECT_EQ(context.applicationId(), std::nullopt);
  EXPECT_EQ(context.sdkVersion(), std::nullopt);
  EXPECT_EQ(context.sdkBuild(), std::nullopt);
  EXPECT_EQ(context.sdkType(), "unknown");
  EXPECT_EQ(context.deviceType(), "iPhone10,3");
  EXPECT_EQ(context.globalUrl(), ZantheSDKConstants::defaultGlobalUrl());
  EXPECT_EQ(context.triggerEngine(), TriggerEngine::ql);
  EXPECT_EQ(context.notificationUrl(), std::nullopt);
  EXPECT_EQ(context.requestAuthorizationLevelAtAuthentication(), 0);
  EXPECT_EQ(context.applicationState(), SDKApplicationState::foreground);
  EXPECT_EQ(context.testInstanceId(), std::nullopt);
  EXPECT_EQ(context.configuration(), Configuration::defaultConfiguration());
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(store_->calls().empty());  // nothing resolved before the first read
}

TEST_F(ZantheSDKContextTest, PackagingDecidesTypeVersionAndBuild) {
  const nlohmann::ordered_json info = {{"CFBundleShortVersionString", "2.3.4"},
                                       {"CFBundleVersion", "77"}};
  const nlohmann::ordered_json numericBuild = {{"CFBundleShortVersionString", "2.3.4"},
                                               {"CFBundleVersion", 77}};
  const struct {
    BundlePackaging packaging;
    std::optional<nlohmann::ordered_json> dictionary;
    const char* type;
    std::optional<std::string> version;
    std::optional<std::string> build;
  } cases[] = {
      {BundlePackaging::resourceBundle, info, "static", "2.3.4", "77"},
      {BundlePackaging::resourceBundle, std::nullopt, "static", std::nullopt, std::nullopt},
      {BundlePackaging::frameworkBundle, info, "dynamic", "2.3.4", "77"},
      {BundlePackaging::frameworkBundle, numericBuild, "dynamic", "2.3.4", std::nullopt},
      {BundlePackaging::frameworkBundle, std::nullopt, "unknown", std::nullopt, std::nullopt},
      {BundlePackaging::none, info, "unknown", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    printed_.clear();
    environment_.bundleInfo = [&c] {
      BundleInfo bundle;
      bundle.packaging = c.packaging;
      bundle.frameworkInfo = c.dictionary;
      return bundle;
    };
    ZantheSDKContext context(environment_);
    EXPECT_EQ(context.sdkType(), c.type);
    EXPECT_EQ(context.sdkVersion(), c.version) << c.type;
    EXPECT_EQ(context.sdkBuild(), c.build) << c.type;
    // A dictionary that was loaded is printed once, as one line.
    const bool loaded = c.dictionary && c.packaging != BundlePackaging::none;
    EXPECT_EQ(printed_.size(), loaded ? 1u : 0u) << c.type;
  }
}

TEST_F(ZantheSDKContextTest, DictionaryTextThatIsNotUtf8IsPrintedAndKept) {
  environment_.bundleInfo = [] {
    BundleInfo bundle;
    bundle.packaging = BundlePackaging::frameworkBundle;
    bundle.frameworkInfo = nlohmann::ordered_json{{"CFBundleVersion", "7\xff"}};
    return bundle;
  };
  ZantheSDKContext context(environment_);
  EXPECT_EQ(context.sdkBuild(), "7\xff");
  EXPECT_EQ(printed_, std::vector<std::string>{"{\"CFBundleVersion\":\"7\uFFFD\"}"});
}

TEST_F(ZantheSDKContextTest, BuildDefaultsGiveAStaticFrameworkWithVersion) {
  environment_.bundleInfo = [] { return BundleInfo::buildDefaults(); };
  ZantheSDKContext context(environment_);
  EXPECT_EQ(context.sdkType(), "static");
  EXPECT_TRUE(context.sdkVersion().has_value());
  EXPECT_TRUE(context.sdkBuild().has_value());
}

TEST_F(ZantheSDKContextTest, InstallRefFreshWhenNothingIsStored) {
  ZantheSDKContext context(environment_);
  const Uuid first = context.installRef();
  EXPECT_EQ(keychainItem(), first.toString());
  EXPECT_EQ(printed_, std::vector<std::string>{"Saving installRef was succssful"});
  EXPECT_EQ(context.installRef(), first);
  EXPECT_EQ(printed_.size(), 1u);  // later reads touch nothing
  // The next launch finds it in the keychain.
  EXPECT_EQ(ZantheSDKContext(environment_).installRef(), first);
}

TEST_F(ZantheSDKContextTest, InstallRefTakesTheKeychainItemAndWritesNothing) {
  ZantheSDKContext writer(environment_);
  const Uuid stored = writer.installRef();
  printed_.clear();
  const auto callsBefore = store_->calls().size();
  ZantheSDKContext context(environment_);
  EXPECT_EQ(context.installRef(), stored);
  EXPECT_TRUE(printed_.empty());
  EXPECT_EQ(store_->calls().size(), callsBefore + 1);  // the one read
}

TEST_F(ZantheSDKContextTest, InstallRefCopiesTheLegacyIdInUpperCase) {
  std::string lower = kLegacyId;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  putLegacyId(lower);
  ZantheSDKContext context(environment_);
  EXPECT_EQ(context.installRef().toString(), kLegacyId);
  EXPECT_EQ(keychainItem(), kLegacyId);
  // The legacy entry is left as it was.
  auto store = QLConfiguration::configurationWithSuffix(QLConfiguration::kDeviceSuffix);
  EXPECT_EQ(store->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey),
            UserDefaults::Value(lower));
}

TEST_F(ZantheSDKContextTest, InstallRefReplacesAKeychainItemThatIsNotAUuid) {
  store_->putItem(toString(KeychainKeys::installRef), "garbage");
  putLegacyId(kLegacyId);
  ZantheSDKContext context(environment_);
  EXPECT_EQ(context.installRef().toString(), kLegacyId);
  EXPECT_EQ(keychainItem(), kLegacyId);
}

TEST_F(ZantheSDKContextTest, InstallRefIgnoresALegacyIdThatIsNotAUuidText) {
  for (const UserDefaults::Value& legacy :
       {UserDefaults::Value("not-a-uuid"), UserDefaults::Value(42), UserDefaults::Value("")}) {
    putLegacyId(legacy);
    store_->remove(toString(KeychainKeys::installRef));
    ZantheSDKContext context(environment_);
    const Uuid resolved = context.installRef();
    EXPECT_EQ(keychainItem(), resolved.toString()) << legacy.dump();
    EXPECT_NE(resolved.toString(), kLegacyId);
  }
}

TEST_F(ZantheSDKContextTest, FailedKeychainWriteIsReportedAndTheValueKept) {
  store_->failWrites(-34018);
  ZantheSDKContext context(environment_);
  const Uuid resolved = context.installRef();
  EXPECT_EQ(printed_, std::vector<std::string>{"Saving installRef was not succssful"});
  EXPECT_EQ(context.installRef(), resolved);
  EXPECT_EQ(keychainItem(), std::nullopt);
}

TEST_F(ZantheSDKContextTest, InstallRefWrittenBeforeReadNeverTouchesTheKeychain) {
  ZantheSDKContext context(environment_);
  const Uuid chosen = *Uuid::fromString(kLegacyId);
  context.setInstallRef(chosen);
  EXPECT_EQ(context.installRef(), chosen);
  EXPECT_TRUE(store_->calls().empty());
  EXPECT_TRUE(printed_.empty());
}

TEST_F(ZantheSDKContextTest, WritesReplaceStoredValues) {
  ZantheSDKContext context(environment_);
  context.setApplicationId("app-1");
  context.setTriggerEngine(TriggerEngine::native);
  context.setApplicationState(SDKApplicationState::background);
  context.setNotificationUrl(Url::parse("https://events.example.com/v1"));
  context.setTestInstanceId("test-7");
  context.setGlobalUrl("https://config.example.com/");
  context.setRequestAuthorizationLevelAtAuthentication(2);
  EXPECT_EQ(context.applicationId(), "app-1");
  EXPECT_EQ(context.triggerEngine(), TriggerEngine::native);
  EXPECT_EQ(context.applicationState(), SDKApplicationState::background);
  EXPECT_EQ(context.notificationUrl()->toString(), "https://events.example.com/v1");
  EXPECT_EQ(context.testInstanceId(), "test-7");
  EXPECT_EQ(context.globalUrl(), "https://config.example.com/");
  EXPECT_EQ(context.requestAuthorizationLevelAtAuthentication(), 2);
}

TEST_F(ZantheSDKContextTest, ASnapshotKeepsTheConfigurationItWasTakenFrom) {
  ZantheSDKContext context(environment_);
  const auto before = context.configurationSnapshot();
  Configuration changed = Configuration::defaultConfiguration();
  changed.fenceTrackerGpsAccuracyTriggerThreshold = 12;
  context.setConfiguration(changed);
  EXPECT_EQ(*before, Configuration::defaultConfiguration());
  EXPECT_EQ(*context.configurationSnapshot(), changed);
  EXPECT_EQ(context.configuration(), changed);
}

TEST_F(ZantheSDKContextTest, SharedIsOneInstanceUntilReplaced) {
  auto first = ZantheSDKContext::shared();
  EXPECT_EQ(ZantheSDKContext::shared(), first);
  auto replacement = std::make_shared<ZantheSDKContext>(environment_);
  ZantheSDKContext::setShared(replacement);
  EXPECT_EQ(ZantheSDKContext::shared(), replacement);
  ZantheSDKContext::setShared(first);
}

}  // namespace
}  // namespace zanthe
