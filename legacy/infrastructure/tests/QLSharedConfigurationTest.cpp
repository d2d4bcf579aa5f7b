#include "legacy/infrastructure/configuration/QLSharedConfiguration.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "legacy/infrastructure/configuration/QLZantheConfigurationDefaults.hpp"
#include "testing/InMemoryUserDefaults.hpp"

namespace zanthe {
namespace {

TEST(QLZantheConfigurationDefaultsTest, ShippedListHoldsOnlyTheEndpoint) {
  auto defaults = QLZantheConfigurationDefaults();
  ASSERT_EQ(defaults.size(), 1u);
  const auto endpoint = defaults.at("QLDefaultsKeyEndpointURL").get<std::string>();
  EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  EXPECT_TRUE(endpoint.ends_with("/zantheapi-v1")) << endpoint;
  EXPECT_EQ(QLZanthe_DefaultConfiguration_plist_len(),
            QLZanthe_DefaultConfiguration_plist().size());
}

TEST(QLZantheConfigurationDefaultsTest, BadListsGiveAnEmptyDictionary) {
  const char* bad[] = {
      "",
      "not xml at all",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>",
  };
  for (const char* xml : bad) {
    SCOPED_TRACE(xml);
    auto parsed = QLParsePropertyListDictionary(xml);
    EXPECT_TRUE(parsed.is_object());
    EXPECT_TRUE(parsed.empty());
  }
  auto nested = QLParsePropertyListDictionary(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>n</key><integer>3</integer>"
      "<key>on</key><true/><key>list</key><array><real>1.5</real></array></dict></plist>");
  EXPECT_EQ(nested.dump(), R"({"n":3,"on":true,"list":[1.5]})");
}

class SharedConfigurationFixture : public ::testing::Test {
 protected:
  std::shared_ptr<InMemoryUserDefaults> database = std::make_shared<InMemoryUserDefaults>();
  QLSharedConfiguration make() {
    return QLSharedConfiguration(QLConfiguration::configurationWithSuffix(std::nullopt, database),
                                 QLZantheConfigurationDefaults());
  }
};

TEST_F(SharedConfigurationFixture, StoredEndpointOverridesTheDefaultAndSurvives) {
  auto config = make();
  ASSERT_TRUE(config.endpointAddress());
  EXPECT_EQ(config.endpointAddress()->path(), "/zantheapi-v1");
  config.setEndpointAddress(*Url::parse("https://other.example/zantheapi-v1"));
  ASSERT_TRUE(config.synchronize());
  auto reopened = make();
  EXPECT_EQ(reopened.endpointAddress()->host(), "other.example");
  EXPECT_NE(reopened.debugDescription().find("endpointAddress: https://other.example"),
            std::string::npos);
}

TEST_F(SharedConfigurationFixture, UnusableStoredEndpointFallsBackToTheDefault) {
  auto config = make();
  config.setObject("not a url", QLConfiguration::kEndpointUrlKey);
  ASSERT_TRUE(config.endpointAddress());
  EXPECT_EQ(config.endpointAddress()->path(), "/zantheapi-v1");
}

TEST_F(SharedConfigurationFixture, InstallationIdIsMadeOnceAndStored) {
  std::string first;
  {
    auto config = make();
    first = config.installationID();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(config.installationID(), first);
  }
  EXPECT_EQ(make().installationID(), first);  // written without an explicit synchronize
}

TEST(QLSharedConfigurationTest, OneSharedInstanceAlsoFromTwoThreads) {
  UserDefaults::setStandard(std::make_shared<InMemoryUserDefaults>());
  QLSharedConfiguration* a = nullptr;
  QLSharedConfiguration* b = nullptr;
  std::thread t1([&] { a = &QLSharedConfiguration::sharedConfiguration(); });
  std::thread t2([&] { b = &QLSharedConfiguration::sharedConfiguration(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, &QLSharedConfiguration::sharedConfiguration());
}

}  // namespace
}  // namespace zanthe
