#include "core/context/QLConfiguration.hpp"

#include <gtest/gtest.h>

#include "testing/InMemoryUserDefaults.hpp"

namespace zanthe {
namespace {

TEST(QLConfigurationTest, StoresAreSeparatedBySuffixAndPersistOnSynchronize) {
  auto defaults = std::make_shared<InMemoryUserDefaults>();
  auto device = QLConfiguration::configurationWithSuffix("QLDevice", defaults);
  auto other = QLConfiguration::configurationWithSuffix(std::nullopt, defaults);
  EXPECT_EQ(device->domainName(), "QLConfiguration.QLDevice");
  EXPECT_EQ(other->domainName(), "QLConfiguration");

  device->setObject("id-1", QLConfiguration::kDeviceInstallationIdKey);
  EXPECT_EQ(device->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey),
            QLConfiguration::Value("id-1"));
  EXPECT_EQ(other->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey),
            std::nullopt);
  // Not in the database until synchronized.
  EXPECT_EQ(QLConfiguration::configurationWithSuffix("QLDevice", defaults)
                ->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey),
            std::nullopt);
  EXPECT_TRUE(device->synchronize());
  EXPECT_EQ(QLConfiguration::configurationWithSuffix("QLDevice", defaults)
                ->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey),
            QLConfiguration::Value("id-1"));
}

TEST(QLConfigurationTest, MergeAndRemove) {
  auto defaults = std::make_shared<InMemoryUserDefaults>();
  QLConfiguration store("S", defaults);
  store.addEntriesFromDictionary({{"a", 1}, {"b", "two"}});
  store.addEntriesFromDictionary(QLConfiguration::Value("not an object"));
  EXPECT_EQ(store.objectForKeyedSubscript("a"), QLConfiguration::Value(1));
  store.setObject(nullptr, "a");
  EXPECT_EQ(store.objectForKeyedSubscript("a"), std::nullopt);
  EXPECT_EQ(store.objectForKeyedSubscript("b"), QLConfiguration::Value("two"));
}

TEST(QLConfigurationTest, StoredValueThatIsNotAnObjectReadsAsEmpty) {
  auto defaults = std::make_shared<InMemoryUserDefaults>();
  defaults->setObject(QLConfiguration::domainFor("QLDevice"), "garbage");
  auto store = QLConfiguration::configurationWithSuffix("QLDevice", defaults);
  EXPECT_EQ(store->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey),
            std::nullopt);
}

TEST(QLConfigurationTest, DebugDescriptionShowsTextThatIsNotUtf8) {
  QLConfiguration store("S", std::make_shared<InMemoryUserDefaults>());
  store.setObject(std::string("id-\xff"), QLConfiguration::kDeviceInstallationIdKey);
  EXPECT_EQ(store.debugDescription(),
            "QLConfiguration.S: {\"QLDeviceInstallationID\":\"id-\uFFFD\"}");
}

}  // namespace
}  // namespace zanthe
