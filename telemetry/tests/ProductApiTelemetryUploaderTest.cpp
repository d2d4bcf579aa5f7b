/*
 * Runs the product's telemetry uploader over HTTP against a scripted local backend and checks how
 * its promise settles. The fixture writes the backend's address into the shared context's
 * configuration, and the uploader takes its endpoint from there, so a test can redirect it by
 * installing another configuration. In the cases tried here an answered request fulfils the
 * promise even when the status is an error, while a dropped or refused connection rejects it.
 */
#include "telemetry/ProductApiTelemetryUploader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/DefaultHttpClient.hpp"
#include "network/HttpSession.hpp"
#include "telemetry/tests/TelemetryFixtures.hpp"
#include "testing/ClosedLoopbackPort.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe {
namespace {

class ProductApiTelemetryUploaderTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so backend is already started or null. When
  // it is null the configuration stays as it was and each test stops at its ASSERT_NE.
  ProductApiTelemetryUploaderTest() {
    if (!backend) return;
    auto configuration = fakes.context->configuration();
    configuration.telemetryEndpoint = backend->url(LocalBackend::kTelemetryPath);
    fakes.context->setConfiguration(configuration);
  }

  // EventContext() draws on the shared fakes, so they have to be installed before this is called.
  EventEnvelope envelope() const {
    return EventEnvelope(EventContext(), {Event("sdkInit", std::nullopt, Event::Priority::normal,
                                                Clock::system().now())});
  }

  testing_support::SharedFakes fakes;
  std::unique_ptr<LocalBackend> backend = LocalBackend::start();
  ProductApiTelemetryUploader uploader{
      std::make_shared<ZantheAPI>(std::make_shared<DefaultHttpClient>(HttpSession::create({})))};
};

TEST_F(ProductApiTelemetryUploaderTest, ReportsTheStatusTheEndpointAnswered) {
  ASSERT_NE(backend, nullptr);
  // A status text is expected only for a 2xx code whose JSON body holds a string: 202 with
  // "queued" gives {202, "queued"}, while 503 with "ok" gives {503, nullopt}. Cases that set no
  // status expect 200.
  const struct {
    const char* name;
    BackendReply reply;
    TelemetryReply expected;
  } cases[] = {
      {"2xx with status", {.body = R"({"status":"ok"})"}, {200, "ok"}},
      {"2xx with any status text",
       {.status = 202, .body = R"({"status":"queued"})"},
       {202, "queued"}},
      {"2xx without status", {.body = R"({"other":1})"}, {200, std::nullopt}},
      {"2xx with a status that is no text", {.body = R"({"status":1})"}, {200, std::nullopt}},
      {"2xx whose body is no JSON", {.body = "<html>"}, {200, std::nullopt}},
      {"server error", {.status = 503, .body = R"({"status":"ok"})"}, {503, std::nullopt}},
      {"time-out status", {.status = 408}, {408, std::nullopt}},
      {"too many requests", {.status = 429}, {429, std::nullopt}},
      {"not found", {.status = 404}, {404, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend->script(LocalBackend::kTelemetryPath, {c.reply});
    auto result = uploader.sendTelemetryEnvelope(envelope()).waitFor(10.0);
    // The outer optional is empty if nothing settled within 10 s, and the inner one if the promise
    // was rejected, hence the double dereference below.
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, c.expected);
  }
  const auto received = backend->received(LocalBackend::kTelemetryPath);
  // One request per case also proves that the 408, 429 and 503 answers were not retried at this
  // level.
  ASSERT_EQ(received.size(), std::size(cases));
  const auto body = nlohmann::json::parse(received.back().body);
  EXPECT_EQ(body.at("events").at(0).at("eventType"), "sdkInit");
  EXPECT_EQ(headerValue(received.back().headers, "Content-Type"), "application/json");
}

TEST_F(ProductApiTelemetryUploaderTest, RejectsWhenNoAnswerCame) {
  ASSERT_NE(backend, nullptr);
  backend->script(LocalBackend::kTelemetryPath, {{.dropConnection = true}});
  auto dropped = uploader.sendTelemetryEnvelope(envelope()).waitFor(10.0);
  ASSERT_TRUE(dropped.has_value());
  EXPECT_FALSE(dropped->has_value());

  const ClosedLoopbackPort closed;
  auto configuration = fakes.context->configuration();
  configuration.telemetryEndpoint =
      Url::parse(closed.baseUrl() + LocalBackend::kTelemetryPath).value();
  // The same uploader object now posts to a port that refuses it, which works because the endpoint
  // is read when sending.
  fakes.context->setConfiguration(configuration);
  auto refused = uploader.sendTelemetryEnvelope(envelope()).waitFor(10.0);
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->has_value());
}

}  // namespace
}  // namespace zanthe
