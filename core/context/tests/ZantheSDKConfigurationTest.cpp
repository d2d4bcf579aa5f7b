#include "core/context/ZantheSDKConfiguration.hpp"

#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"

namespace zanthe {
namespace {

TEST(ZantheSDKConfigurationTest, DefaultEndpointIsTheProductApi) {
  EXPECT_EQ(ZantheSDKConfiguration::defaultEndpointURL().toString(),
            "https://" + ZantheSDKConstants::productApiHostName() + "/zantheapi-v1");
  ZantheSDKConfiguration config(TriggerEngine::native);
  EXPECT_EQ(config.endpointURL(), ZantheSDKConfiguration::defaultEndpointURL());
  EXPECT_EQ(config.description(),
            "endpointUrl = " + ZantheSDKConfiguration::defaultEndpointURL().toString() +
                "\ttriggerEngine = native");
}

TEST(ZantheSDKConfigurationTest, ReadsBackFromTheStoredObject) {
  const Url& fallback = ZantheSDKConfiguration::defaultEndpointURL();
  const struct {
    std::optional<SDKConfiguration> stored;
    TriggerEngine engine;
    std::string endpoint;
  } cases[] = {
      {std::nullopt, TriggerEngine::ql, fallback.toString()},
      {SDKConfiguration{"https://api.example.com/v2", 7}, TriggerEngine::native,
       "https://api.example.com/v2"},
      {SDKConfiguration{"https://api.example.com/v2", 0}, TriggerEngine::ql,
       "https://api.example.com/v2"},
      {SDKConfiguration{"", 1}, TriggerEngine::native, fallback.toString()},
      {SDKConfiguration{std::nullopt, -1}, TriggerEngine::native, fallback.toString()},
      {SDKConfiguration{"http://api.example.com/v2", 0}, TriggerEngine::ql, fallback.toString()},
      {SDKConfiguration{"http://localhost:8080/v2", 0}, TriggerEngine::ql,
       "http://localhost:8080/v2"},
  };
  for (const auto& c : cases) {
    auto config = ZantheSDKConfiguration::fromManagedObject(c.stored);
    const std::string label = c.stored ? c.stored->description() : "nil";
    EXPECT_EQ(config.triggerEngine(), c.engine) << label;
    EXPECT_EQ(config.endpointURL().toString(), c.endpoint) << label;
  }
}

TEST(ZantheSDKConfigurationTest, GenerateThenReadBackIsEqual) {
  ZantheSDKConfiguration original(TriggerEngine::native, *Url::parse("https://api.example.com/x"));
  SDKConfiguration stored;
  stored.generate(original);
  EXPECT_EQ(stored.endpointUrl, "https://api.example.com/x");
  EXPECT_EQ(stored.sdkMode, 1);
  EXPECT_EQ(ZantheSDKConfiguration::fromManagedObject(stored), original);
}

TEST(ZantheSDKConfigurationTest, EqualityNeedsEndpointAndEngine) {
  const Url url = *Url::parse("https://api.example.com/x");
  EXPECT_EQ(ZantheSDKConfiguration(TriggerEngine::ql, url),
            ZantheSDKConfiguration(TriggerEngine::ql, url));
  EXPECT_NE(ZantheSDKConfiguration(TriggerEngine::ql, url),
            ZantheSDKConfiguration(TriggerEngine::native, url));
  EXPECT_NE(ZantheSDKConfiguration(TriggerEngine::ql, url),
            ZantheSDKConfiguration(TriggerEngine::ql));
}

}  // namespace
}  // namespace zanthe
