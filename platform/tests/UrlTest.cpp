/*
 * Checks how Url splits text into components, which text it refuses, and how it encodes what is
 * added to it. The appending and with calls return a new Url and leave the one they are called on
 * unchanged, so they can be chained or repeated from the same base.
 */
#include "platform/Url.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanthe {
namespace {

using ::testing::ElementsAre;

TEST(UrlTest, ParsesComponentsAndRoundTripsText) {
  auto url = Url::parse("https://user@api.example.com:8443/v1/zones?lat=50.1&x#top");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "api.example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/v1/zones");
  EXPECT_EQ(url->query(), "lat=50.1&x");
  EXPECT_EQ(url->fragment(), "top");
  EXPECT_EQ(url->toString(), "https://user@api.example.com:8443/v1/zones?lat=50.1&x#top");

  // Parsing does not normalise: the upper-case scheme and host, the %7E escape and port 0 come
  // back exactly as written.
  for (const char* text : {"http://127.0.0.1:0/", "https://h", "file:///tmp/a%20b", "mailto:a@b",
                           "relative/path", "/abs", "?q", "http://[::1]:80/x", "HTTP://H/%7E"}) {
    auto parsed = Url::parse(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->toString(), text);
  }
  // The brackets of an IPv6 address are part of the host.
  EXPECT_EQ(Url::parse("http://[::1]:80/x")->host(), "[::1]");
  // No default port is filled in from the scheme.
  EXPECT_EQ(Url::parse("https://h")->port(), std::nullopt);
}

TEST(UrlTest, RejectsMalformedText) {
  // Among these are cut-off or non-hex escapes, a port above 65535, an unclosed bracket and raw
  // non-ASCII text. Brackets are accepted around a host but not in a path.
  for (const char* text : {"", "http://a b/", "http://h/%zz", "http://h/%4", "http://h:99999/",
                           "http://h:8x/", "http://[::1/", "http://h/\"q\"", "http://h/ü",
                           "http://h/a{b}", "http://h:80:90/", "http://h/a\\b", "http://h/[x]"}) {
    EXPECT_FALSE(Url::parse(text).has_value()) << text;
  }
}

// A slash inside the segment becomes %2F, so one call adds exactly one level. Segments that are
// just one or two dots are escaped as well, because they would otherwise mean the current or
// parent directory. In "../admin" the escaped slash already prevents that, so its dots stay.
TEST(UrlTest, AppendingPathSegmentPercentEncodes) {
  auto base = Url::parse("https://config.example.com/v1").value();
  struct Case {
    const char* segment;
    const char* expected;
  } cases[] = {
      {"key.json", "https://config.example.com/v1/key.json"},
      {"a/b", "https://config.example.com/v1/a%2Fb"},
      {"../admin", "https://config.example.com/v1/..%2Fadmin"},
      {"..", "https://config.example.com/v1/%2E%2E"},
      {".", "https://config.example.com/v1/%2E"},
      {"x?y#z", "https://config.example.com/v1/x%3Fy%23z"},
      {"a b%", "https://config.example.com/v1/a%20b%25"},
      {"ü", "https://config.example.com/v1/%C3%BC"},
      {"~_-.", "https://config.example.com/v1/~_-."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base.appendingPathSegment(c.segment).toString(), c.expected) << c.segment;
  }
  // An existing trailing slash is reused rather than doubled, and an empty path gains one.
  EXPECT_EQ(Url::parse("https://h/v1/")->appendingPathSegment("k").toString(), "https://h/v1/k");
  EXPECT_EQ(Url::parse("https://h")->appendingPathSegment("k").toString(), "https://h/k");
  // The query stays a query.
  EXPECT_EQ(Url::parse("https://h/a?q=1")->appendingPathSegment("k").toString(),
            "https://h/a/k?q=1");
}

TEST(UrlTest, QueryItemsAreEncodedAndDecoded) {
  // An item without a value is written as the bare name, with no equals sign.
  auto url = Url::parse("https://h/p")
                 .value()
                 .appendingQueryItem("a b", "1&2=3")
                 .appendingQueryItem("flag", std::nullopt);
  EXPECT_EQ(url.toString(), "https://h/p?a%20b=1%262%3D3&flag");
  EXPECT_THAT(url.queryItems(),
              ElementsAre(UrlQueryItem{"a b", "1&2=3"}, UrlQueryItem{"flag", {}}));
  // "x=" gives an empty value, which is distinct from no value, and a plus sign stays a plus
  // instead of becoming a space.
  EXPECT_THAT(Url::parse("https://h/?x=&y=a+b")->queryItems(),
              ElementsAre(UrlQueryItem{"x", ""}, UrlQueryItem{"y", "a+b"}));
  // With no items left, the question mark goes too.
  EXPECT_EQ(url.withQueryItems({}).toString(), "https://h/p");
}

TEST(UrlTest, LoopbackHosts) {
  struct Case {
    const char* text;
    bool loopback;
  } cases[] = {
      {"http://localhost:8080/", true},
      {"http://LOCALHOST/", true},
      {"http://127.0.0.1/", true},
      {"http://127.255.3.4/", true},
      {"http://[::1]:9/", true},
      {"http://127.0.0.256/", false},
      {"http://127.0.0/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://128.0.0.1/", false},
      {"https://example.com/", false},
      {"http://localhost.evil.com/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Url::parse(c.text)->isLoopbackHost(), c.loopback) << c.text;
}

}  // namespace
}  // namespace zanthe
