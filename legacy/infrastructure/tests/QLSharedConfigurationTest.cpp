/*
 * Follows configuration values from property list text to an object that lays stored settings over
 * shipped defaults. The parser tests compare its output with expected dictionaries, including
 * those for unreadable input. The fixture tests build several configurations over one in-memory
 * database, so whatever a later instance sees must have passed through that database. The last
 * test uses the process-wide shared instance and therefore replaces the standard defaults before
 * asking for it.
 */
#include "legacy/infrastructure/configuration/QLSharedConfiguration.hpp"

#include <string>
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
  // Text and length come from separate functions, so they could drift apart if only one were
  // changed.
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
    // Checked besides emptiness because a JSON null also counts as empty. A caller may look up
    // keys without first asking whether the list could be read, even when its root is an array.
    EXPECT_TRUE(parsed.is_object());
    EXPECT_TRUE(parsed.empty());
  }
}

TEST(QLZantheConfigurationDefaultsTest, ListsReadAsTheirValues) {
  using namespace std::string_literals;
  const auto dictionary = [](const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"s + body + "</dict></plist>";
  };
  struct Case {
    const char* name;
    std::string body;
    const char* json;
  } cases[] = {
      {"nested",
       "<key>n</key><integer>3</integer><key>on</key><true/>"
       "<key>list</key><array><real>1.5</real></array>",
       R"({"n":3,"on":true,"list":[1.5]})"},
      {"negative integers",
       "<key>a</key><integer>-5</integer><key>b</key><integer>-9223372036854775808</integer>",
       R"({"a":-5,"b":-9223372036854775808})"},
      {"largest integer", "<key>a</key><integer>9223372036854775807</integer>",
       R"({"a":9223372036854775807})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the dumped text also fixes the order of keys, "n", "on", "list" as written and not
    // sorted, and the kinds of number: 3 stays an integer and 1.5 a real. The two extreme integers
    // would lose digits if they passed through a double.
    EXPECT_EQ(QLParsePropertyListDictionary(dictionary(c.body)).dump(), c.json);
  }
  // A NUL inside a string reads as a text of the length the list gives (the list library keeps
  // what precedes the NUL), not as an abort.
  const auto withNul = QLParsePropertyListDictionary(
      dictionary("<key>a</key><string>x\0y</string><key>b</key><string></string>"s));
  ASSERT_TRUE(withNul.contains("a")) << withNul.dump();
  // The s suffix keeps the NUL in the expected text, where a plain literal would end at "x". Only
  // two characters are compared because what follows the NUL is not preserved.
  EXPECT_EQ(withNul["a"].get<std::string>().substr(0, 2), "x\0"s);
  EXPECT_EQ(withNul["b"], "");
}

class SharedConfigurationFixture : public ::testing::Test {
 protected:
  // Shared by all configurations a test makes, so a second make() behaves like opening the same
  // settings again.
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
  // The defaults passed to make() still hold the shipped endpoint, so this host can only come from
  // the stored value.
  EXPECT_EQ(reopened.endpointAddress()->host(), "other.example");
  EXPECT_NE(reopened.debugDescription().find("endpointAddress: https://other.example"),
            std::string::npos);
}

TEST_F(SharedConfigurationFixture, UnusableStoredEndpointFallsBackToTheDefault) {
  auto config = make();
  // Written under the raw key because setEndpointAddress takes a parsed Url and could not store
  // such text. A bad stored value must give way to the default and not leave the address empty.
  config.setObject("not a url", QLConfiguration::kEndpointUrlKey);
  ASSERT_TRUE(config.endpointAddress());
  EXPECT_EQ(config.endpointAddress()->path(), "/zantheapi-v1");
}

TEST_F(SharedConfigurationFixture, InstallationIdIsMadeOnceAndStored) {
  std::string first;
  {
    // The scope ends this instance before the next one is made, so the identifier cannot survive
    // in the object, only in the database.
    auto config = make();
    first = config.installationID();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(config.installationID(), first);
  }
  EXPECT_EQ(make().installationID(), first);  // written without an explicit synchronize
}

TEST(QLSharedConfigurationTest, OneSharedInstanceAlsoFromTwoThreads) {
  // Set before either thread asks for the shared instance, so that one first built here finds the
  // in-memory defaults.
  UserDefaults::setStandard(std::make_shared<InMemoryUserDefaults>());
  QLSharedConfiguration* a = nullptr;
  QLSharedConfiguration* b = nullptr;
  std::thread t1([&] { a = &QLSharedConfiguration::sharedConfiguration(); });
  std::thread t2([&] { b = &QLSharedConfiguration::sharedConfiguration(); });
  // Each pointer is written by one thread and read only after both joins, so the pointers
  // themselves need no lock; the shared instance's first use is the only thing the threads compete
  // for.
  t1.join();
  t2.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, &QLSharedConfiguration::sharedConfiguration());
}

}  // namespace
}  // namespace zanthe
