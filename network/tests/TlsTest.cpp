// TLS against the local backend with a certificate authority made for the test: verification of
// the peer and of the host name is always on.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "network/DefaultHttpClient.hpp"
#include "network/UnitResponse.hpp"
#include "network/VeltrixAPI.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/InMemoryEnvelopeStore.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestCertificateAuthority.hpp"
#include "testing/TestEnvelope.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca_ = TestCertificateAuthority::create(folder_.path().string(), {"127.0.0.1"});
    other_ = TestCertificateAuthority::create(folder_.path().string(), {"127.0.0.1"}, {}, "other");
    ASSERT_TRUE(ca_ && other_);
    backend_ = LocalBackend::start(ca_->serverFiles());
    ASSERT_NE(backend_, nullptr);
  }

  HttpClientResult get(std::optional<std::string> caFile, const std::string& url) {
    DefaultHttpClient client(HttpSession::create({.caFile = std::move(caFile)}));
    std::optional<HttpClientResult> outcome;
    std::mutex mutex;
    client.perform(HttpRequest{*Url::parse(url)}, [&](HttpClientResult result) {
      std::lock_guard lock(mutex);
      outcome = std::move(result);
    });
    EXPECT_TRUE(pumpUntil([&] {
      std::lock_guard lock(mutex);
      return outcome.has_value();
    }));
    std::lock_guard lock(mutex);
    return outcome.value_or(HttpClientFailure{});
  }

  testing_support::ScopedContext context_;
  TemporaryDirectory folder_;
  std::optional<TestCertificateAuthority> ca_;
  std::optional<TestCertificateAuthority> other_;
  std::unique_ptr<LocalBackend> backend_;
};

TEST_F(TlsTest, ATrustedCertificateForTheHostIsAccepted) {
  const auto result = get(ca_->caPem, backend_->baseUrl() + LocalBackend::kEventPath);
  ASSERT_TRUE(std::holds_alternative<HttpClientSuccess>(result))
      << std::get<HttpClientFailure>(result).error.localizedDescription;
}

TEST_F(TlsTest, CertificatesThatMustNotBeTrustedAreRefused) {
  const std::string path = LocalBackend::kEventPath;
  const std::string wrongHost = "https://localhost:" + std::to_string(backend_->port()) + path;
  const struct {
    const char* name;
    std::optional<std::string> caFile;
    std::string url;
  } cases[] = {
      {"the system store does not know the test CA", std::nullopt, backend_->baseUrl() + path},
      {"signed by another CA", other_->caPem, backend_->baseUrl() + path},
      {"issued for another host name", ca_->caPem, wrongHost},
  };
  for (const auto& c : cases) {
    const auto result = get(c.caFile, c.url);
    const auto* failure = std::get_if<HttpClientFailure>(&result);
    ASSERT_NE(failure, nullptr) << c.name;
    EXPECT_EQ(failure->error.domain, HttpSession::kErrorDomain) << c.name;
    EXPECT_EQ(failure->error.code, CURLE_PEER_FAILED_VERIFICATION)
        << c.name << ": " << failure->error.localizedDescription;
  }
  EXPECT_TRUE(backend_->received().empty()) << "no request got through";
}

TEST_F(TlsTest, TheEventApiClientPostsOverHttps) {
  auto store = std::make_shared<InMemoryEnvelopeStore>();
  auto network = FakeNetwork::create(ReachabilityConnection::wifi);
  ManualTimerService timers;
  VeltrixAPI client{backend_->url(LocalBackend::kEventPath),
                    {.session = HttpSession::create({.caFile = ca_->caPem}),
                     .dataController = store,
                     .reachability = network->factory(),
                     .timers = &timers}};
  std::optional<VeltrixAPI::Outcome<UnitResponse>> outcome;
  client.post<UnitResponse>(TestEnvelope::make("chain-tls", "checkIn", 0, R"({"x":1})"),
                            RetryStrategy::noRetry(), [&](auto result) { outcome = result; });
  ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
  ASSERT_TRUE(outcome->has_value()) << outcome->error().description();
  const auto received = backend_->received(LocalBackend::kEventPath);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, R"({"x":1})");
}

}  // namespace
}  // namespace zanthe
