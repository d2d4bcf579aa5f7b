#include "core/context/GlobalConfigUrl.hpp"

#include <gtest/gtest.h>

namespace zanthe {
namespace {

TEST(GlobalConfigUrlTest, DecodesWithOrWithoutProjectId) {
  const struct {
    const char* text;
    std::optional<std::string> projectId;
  } cases[] = {
      {R"({"apiKey":"k","zantheApiUrl":"https://a.example.com/v1","notificationUrl":"https://n.example.com/"})",
       std::nullopt},
      {R"({"apiKey":"k","projectId":null,"zantheApiUrl":"https://a.example.com/v1","notificationUrl":"https://n.example.com/"})",
       std::nullopt},
      {R"({"apiKey":"k","projectId":"p1","zantheApiUrl":"https://a.example.com/v1","notificationUrl":"https://n.example.com/","extra":1})",
       "p1"},
  };
  for (const auto& c : cases) {
    auto record = json::decode<GlobalConfigUrl>(c.text);
    ASSERT_TRUE(record.has_value()) << c.text << ": " << record.error().description();
    EXPECT_EQ(record->apiKey, "k");
    EXPECT_EQ(record->projectId, c.projectId);
    EXPECT_EQ(record->zantheAPIUrl, "https://a.example.com/v1");
    EXPECT_EQ(record->notificationUrl, "https://n.example.com/");
  }
}

TEST(GlobalConfigUrlTest, RequiredKeysAndTypesFailTheWholeRecord) {
  const struct {
    const char* text;
    json::DecodingErrorKind kind;
    const char* key;
  } cases[] = {
      {R"({"apiKey":"k","zantheApiUrl":"https://a.example.com"})",
       json::DecodingErrorKind::keyNotFound, "notificationUrl"},
      {R"({"zantheApiUrl":"u","notificationUrl":"n"})", json::DecodingErrorKind::keyNotFound,
       "apiKey"},
      {R"({"apiKey":"k","projectId":5,"zantheApiUrl":"u","notificationUrl":"n"})",
       json::DecodingErrorKind::typeMismatch, "projectId"},
      {R"({"apiKey":"k","zantheApiUrl":null,"notificationUrl":"n"})",
       json::DecodingErrorKind::valueNotFound, "zantheApiUrl"},
  };
  for (const auto& c : cases) {
    auto record = json::decode<GlobalConfigUrl>(c.text);
    ASSERT_FALSE(record.has_value()) << c.text;
    EXPECT_EQ(record.error().kind, c.kind) << c.text;
    EXPECT_NE(record.error().description().find(c.key), std::string::npos)
        << record.error().description();
  }
  EXPECT_FALSE(json::decode<GlobalConfigUrl>("").has_value());
  EXPECT_FALSE(json::decode<GlobalConfigUrl>("[]").has_value());
}

TEST(GlobalConfigUrlTest, EndpointsMustBeSecureAbsoluteUrls) {
  GlobalConfigUrl record{"k", std::nullopt, "https://api.example.com/v1",
                         "http://events.example.com"};
  EXPECT_EQ(record.productApiUrl()->toString(), "https://api.example.com/v1");
  ASSERT_FALSE(record.notificationApiUrl().has_value());
  EXPECT_EQ(record.notificationApiUrl().error().kind, EndpointUrlErrorKind::insecureScheme);
  record.notificationUrl = "http://127.0.0.1:8123/events";
  EXPECT_TRUE(record.notificationApiUrl().has_value());
  record.zantheAPIUrl = "/relative/only";
  EXPECT_FALSE(record.productApiUrl().has_value());
  record.zantheAPIUrl = "not a url";
  EXPECT_EQ(record.productApiUrl().error().kind, EndpointUrlErrorKind::notAUrl);
}

TEST(GlobalConfigUrlTest, DocumentUrlPutsTheKeyInOneSegment) {
  const struct {
    const char* globalUrl;
    const char* apiKey;
    const char* expected;
  } cases[] = {
      {"https://config.example.com/", "abc", "https://config.example.com/abc.json"},
      {"https://config.example.com", "abc", "https://config.example.com/abc.json"},
      {"https://config.example.com/base", "abc", "https://config.example.com/base/abc.json"},
      {"https://config.example.com/base//", "a.B_c-9",
       "https://config.example.com/base/a.B_c-9.json"},
      {"http://127.0.0.1:4321/", "key", "http://127.0.0.1:4321/key.json"},
      // Any other byte is percent-encoded and stays inside the one segment.
      {"https://config.example.com/", "a+b~c=", "https://config.example.com/a%2Bb~c%3D.json"},
      {"https://config.example.com/", "a/b", "https://config.example.com/a%2Fb.json"},
      {"https://config.example.com/", "../x", "https://config.example.com/..%2Fx.json"},
      {"https://config.example.com/", "..", "https://config.example.com/...json"},
      {"https://config.example.com/", "a b", "https://config.example.com/a%20b.json"},
      {"https://config.example.com/", "k?x=1#f", "https://config.example.com/k%3Fx%3D1%23f.json"},
      {"https://config.example.com/", "k%2F", "https://config.example.com/k%252F.json"},
      {"https://config.example.com/", "\xC3\xA9", "https://config.example.com/%C3%A9.json"},
  };
  for (const auto& c : cases) {
    auto url = GlobalConfigUrl::documentUrl(c.globalUrl, c.apiKey);
    ASSERT_TRUE(url.has_value()) << c.globalUrl << ": " << url.error().message;
    EXPECT_EQ(url->toString(), c.expected);
  }
}

TEST(GlobalConfigUrlTest, DocumentUrlRejectsAnEmptyKeyAndUnsafeBases) {
  const struct {
    const char* globalUrl;
    const char* apiKey;
    GlobalConfigAddressErrorKind kind;
  } cases[] = {
      {"https://config.example.com/", "", GlobalConfigAddressErrorKind::invalidApiKey},
      {"http://config.example.com/", "abc", GlobalConfigAddressErrorKind::invalidGlobalUrl},
      {"config.example.com", "abc", GlobalConfigAddressErrorKind::invalidGlobalUrl},
      {"https://config.example.com/?q=1", "abc", GlobalConfigAddressErrorKind::invalidGlobalUrl},
  };
  for (const auto& c : cases) {
    auto url = GlobalConfigUrl::documentUrl(c.globalUrl, c.apiKey);
    ASSERT_FALSE(url.has_value()) << c.globalUrl << " + " << c.apiKey;
    EXPECT_EQ(url.error().kind, c.kind) << c.globalUrl << " + " << c.apiKey;
    EXPECT_EQ(url.error().message.find(c.apiKey[0] ? c.apiKey : "\x01"), std::string::npos);
  }
}

TEST(GlobalConfigUrlTest, RedactedHidesEveryOccurrenceOfTheKey) {
  EXPECT_EQ(GlobalConfigUrl::redacted("GET https://h/k1.json failed for k1", "k1"),
            "GET https://h/<api-key>.json failed for <api-key>");
  EXPECT_EQ(GlobalConfigUrl::redacted("nothing here", "k1"), "nothing here");
  EXPECT_EQ(GlobalConfigUrl::redacted("text", ""), "text");
  EXPECT_EQ(GlobalConfigUrl::redacted("GET https://h/a%2Bb.json failed for a+b", "a+b"),
            "GET https://h/<api-key>.json failed for <api-key>");
}

}  // namespace
}  // namespace zanthe
