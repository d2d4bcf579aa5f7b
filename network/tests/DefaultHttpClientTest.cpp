#include "network/DefaultHttpClient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "network/HttpClientError.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

class DefaultHttpClientTest : public ::testing::Test {
 protected:
  // Runs `request` through the client and waits for its outcome.
  HttpClientResult perform(const HttpRequest& request) {
    std::optional<HttpClientResult> outcome;
    std::atomic<int> calls = 0;
    std::mutex mutex;
    client_.perform(request, [&](HttpClientResult result) {
      std::lock_guard lock(mutex);
      outcome = std::move(result);
      ++calls;
    });
    EXPECT_TRUE(pumpUntil([&] { return calls.load() > 0; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls.load(), 1);
    return outcome.value_or(HttpClientFailure{});
  }

  testing_support::ScopedContext context_;
  std::unique_ptr<LocalBackend> backend_ = testing_support::startBackend();
  // A session of its own: closing it at the end closes its connections to the backend.
  DefaultHttpClient client_{HttpSession::create({})};
};

TEST_F(DefaultHttpClientTest, StampsIdentityFieldsAndForcesJsonContentType) {
  context_->setApplicationId("app-7");
  context_->setSdkVersion("1.2.3");
  context_->setSdkBuild(std::nullopt);
  HttpRequest request{backend_->url(LocalBackend::kEventPath), "GET"};
  request.setHeader("Content-Type", "text/plain");
  request.setHeader("ql-sdk-build", "stale");

  ASSERT_TRUE(std::holds_alternative<HttpClientSuccess>(perform(request)));
  const auto received = backend_->received(LocalBackend::kEventPath);
  ASSERT_EQ(received.size(), 1u);
  const auto& headers = received[0].headers;
  EXPECT_EQ(headerValue(headers, "Content-Type"), "application/json");
  EXPECT_EQ(headerValue(headers, "ql-application-id"), "app-7");
  EXPECT_EQ(headerValue(headers, "ql-device-id"), "0a1b2c3d-4e5f-6789-abcd-ef0123456789");
  EXPECT_EQ(headerValue(headers, "ql-sdk-version"), "1.2.3");
  EXPECT_EQ(headerValue(headers, "ql-sdk-build"), std::nullopt);
}

TEST_F(DefaultHttpClientTest, StampedFieldsKeepTheirOrderAndDropAbsentOnes) {
  context_->setApplicationId(std::nullopt);
  context_->setSdkVersion("9");
  context_->setSdkBuild("42");
  HttpRequest request{*Url::parse("https://example.invalid/x"), "POST"};
  request.setHeader("ql-application-id", "stale");
  const HttpRequest out = DefaultHttpClient::stamped(request);
  std::vector<std::string> names;
  for (const auto& [name, value] : out.headers) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Content-Type", "ql-device-id", "ql-sdk-version",
                                             "ql-sdk-build"}));
  EXPECT_EQ(request.header("ql-application-id"), "stale") << "the caller's request is not changed";
}

struct StatusCase {
  int status;
  std::string body;
  bool success;
};

TEST_F(DefaultHttpClientTest, ClassifiesStatusCodes) {
  const StatusCase cases[] = {
      {200, "{}", true},          {299, "", true},  {204, "", true},
      {300, "", false},           {302, "", false}, {404, R"({"error":1})", false},
      {500, R"({"e":1})", false}, {503, "", false},
  };
  for (const auto& c : cases) {
    backend_->script("/status", {{.status = c.status, .body = c.body}});
    const auto result = perform(HttpRequest{backend_->url("/status")});
    if (c.success) {
      const auto* ok = std::get_if<HttpClientSuccess>(&result);
      ASSERT_NE(ok, nullptr) << c.status;
      EXPECT_EQ(ok->response.statusCode, c.status);
      EXPECT_EQ(ok->body, c.body) << "an empty body is zero bytes, not absent";
    } else {
      const auto* failure = std::get_if<HttpClientFailure>(&result);
      ASSERT_NE(failure, nullptr) << c.status;
      EXPECT_EQ(failure->error, (Error{DefaultHttpClient::kStatusErrorDomain, 400,
                                       "Access Denied: Error " + std::to_string(c.status)}));
    }
  }
}

TEST_F(DefaultHttpClientTest, RefusesRequestsThatMayNotLeave) {
  const struct {
    const char* url;
    int code;
  } cases[] = {
      {"http://example.com/global/key.json", HttpSession::kRefusedPlainHttp},
      {"http://10.0.0.1/x", HttpSession::kRefusedPlainHttp},
      {"ftp://127.0.0.1/x", HttpSession::kUnsupportedScheme},
  };
  for (const auto& c : cases) {
    const auto result = perform(HttpRequest{*Url::parse(c.url)});
    const auto* failure = std::get_if<HttpClientFailure>(&result);
    ASSERT_NE(failure, nullptr) << c.url;
    EXPECT_EQ(failure->error.domain, HttpSession::kErrorDomain);
    EXPECT_EQ(failure->error.code, c.code) << c.url;
    EXPECT_EQ(failure->error.localizedDescription.find("example.com"), std::string::npos);
  }
}

// Each refusal is logged with where the request was to go (origins only) and why; a redirect's
// line keeps the status text the caller's error carries.
TEST_F(DefaultHttpClientTest, LogsEachRefusalWithTheAddressAndWhy) {
  const std::string origin = "http://127.0.0.1:" + std::to_string(*backend_->url("/").port());
  const struct {
    const char* name;
    std::string url;
    std::string location;  // of a 302 from the backend; empty: none
    std::string line;
  } cases[] = {
      {"RedirectToPlainHttp", backend_->url("/moved").toString(), "http://10.0.0.1/key.json",
       "Access Denied: Error 302: refused the redirect of " + origin +
           " to http://10.0.0.1: it leads to plain http"},
      {"RedirectToAnotherHost", backend_->url("/moved").toString(), "https://elsewhere.test/k",
       "Access Denied: Error 302: refused the redirect of " + origin +
           " to https://elsewhere.test: it leads to another host"},
      {"RedirectWithinTheHost", backend_->url("/moved").toString(), "/next",
       "Access Denied: Error 302: refused the redirect of " + origin + " to " + origin +
           ": redirects are not followed"},
      {"PlainHttpToAnotherHost", "http://example.com/global/secret-key.json", "",
       "Refused the request to http://example.com: plain http is refused for a host that is not "
       "a loopback host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    if (!c.location.empty()) {
      backend_->script("/moved", {{.status = 302, .headers = {{"Location", c.location}}}});
    }
    const auto result = perform(HttpRequest{*Url::parse(c.url)});
    ASSERT_NE(std::get_if<HttpClientFailure>(&result), nullptr);
    EXPECT_EQ(log.messages(DefaultHttpClient::kLoggerScope), std::vector<std::string>{c.line});
  }
}

TEST_F(DefaultHttpClientTest, ReportsAConnectionThatIsDroppedAsATransportError) {
  backend_->script("/drop", {{.dropConnection = true}});
  const auto result = perform(HttpRequest{backend_->url("/drop")});
  const auto* failure = std::get_if<HttpClientFailure>(&result);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->error.domain, HttpSession::kErrorDomain);
}

TEST_F(DefaultHttpClientTest, ReportsTheTimeOutOfASlowAnswer) {
  backend_->script("/slow", {{.delaySeconds = 0.5}});
  HttpRequest request{backend_->url("/slow")};
  request.timeoutSeconds = 0.1;
  const auto result = perform(request);
  const auto* failure = std::get_if<HttpClientFailure>(&result);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->error.domain, HttpSession::kErrorDomain);
}

TEST(DefaultHttpClientClassifyTest, ExchangesWithoutAResponseOrBody) {
  const Error transport{HttpSession::kErrorDomain, 7, "Couldn't connect to server"};
  const struct {
    HttpExchange exchange;
    Error expected;
  } cases[] = {
      {{.body = "x", .error = transport}, transport},
      {{.response = HttpResponse{200, {}}, .body = std::nullopt}, toError(HttpClientError::noData)},
      {{.response = std::nullopt, .body = "{}"},
       Error{DefaultHttpClient::kStatusErrorDomain, 0, "Non HTTP Response!"}},
  };
  for (const auto& c : cases) {
    const auto result = DefaultHttpClient::classify(c.exchange);
    const auto* failure = std::get_if<HttpClientFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->error, c.expected);
  }
}

TEST(HttpRequestTest, SetHeaderReplacesCaseInsensitivelyAndRemovesAbsentValues) {
  HttpRequest request;
  request.headers = {{"content-type", "text/plain"}, {"A", "1"}, {"CONTENT-TYPE", "x"}};
  request.setHeader("Content-Type", "application/json");
  EXPECT_EQ(request.headers, (HttpHeaderFields{{"Content-Type", "application/json"}, {"A", "1"}}));
  request.setHeader("a", std::nullopt);
  EXPECT_EQ(request.headers, (HttpHeaderFields{{"Content-Type", "application/json"}}));
}

}  // namespace
}  // namespace zanthe
