// The telemetry service with its default uploader, posting over HTTP to the local backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "network/DefaultHttpClient.hpp"
#include "network/HttpSession.hpp"
#include "network/ZantheAPI.hpp"
#include "platform/GlobalQueue.hpp"
#include "telemetry/ProductApiTelemetryUploader.hpp"
#include "telemetry/Telemetry.hpp"
#include "telemetry/tests/TelemetryFixtures.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Upper bound for the events in one envelope. It is small, so that the many events of the thread
// test need many requests.
constexpr std::int64_t kBatchSize = 5;

class TelemetryBackendTest : public ::testing::Test {
 protected:
  // A time-out of 0 means no timer, so batches leave through their size, a high priority or an
  // explicit flush. The "Office" network is what the thread test later expects in each envelope's
  // context.
  TelemetryBackendTest() {
    auto configuration = fakes.context->configuration();
    configuration.telemetryBatchSize = kBatchSize;
    configuration.telemetryTimeout = 0;
    if (backend) configuration.telemetryEndpoint = backend->url(LocalBackend::kTelemetryPath);
    fakes.context->setConfiguration(configuration);
    fakes.network->setInterfaces(std::vector<std::string>{"wlan0"});
    fakes.network->setNetwork("wlan0", CurrentNetworkInfo{"Office"});
  }

  // The service as the system makes it, but on a session of its own and a fake monitor; the
  // uploader reads the endpoint from the shared context's configuration.
  std::shared_ptr<Telemetry> make() {
    TelemetryEnvironment environment = TelemetryEnvironment::system();
    environment.uploader = std::make_shared<ProductApiTelemetryUploader>(
        std::make_shared<ZantheAPI>(std::make_shared<DefaultHttpClient>(HttpSession::create({}))));
    environment.collators.applicationState = [] { return SDKApplicationState::foreground; };
    // The fake network reports wifi from the start, so reachability does not depend on the machine
    // that runs the test.
    environment.reachability = network->factory();
    auto telemetry = Telemetry::create(std::move(environment));
    telemetry->setEnabled(true);
    return telemetry;
  }

  // Flushes until both queues are empty; each round waits for its answers.
  static void drain(Telemetry& telemetry) {
    // The bound keeps a batch that cannot leave its queue from hanging the test. After 200 rounds
    // the method returns quietly and the caller's own checks have to notice what is missing.
    for (int round = 0; round < 200; ++round) {
      if (telemetry.normalPriorityCollator()->count() == 0 &&
          telemetry.highPriorityCollator()->count() == 0) {
        return;
      }
      telemetry.flushAllWaiting(10.0);
    }
  }

  // Holds every request the backend received, including those it answered with an error, so a
  // batch that was sent twice appears twice. Needs a running backend, and a body that is not JSON
  // throws and fails the test.
  std::vector<nlohmann::json> envelopes() const {
    std::vector<nlohmann::json> out;
    for (const auto& request : backend->received(LocalBackend::kTelemetryPath)) {
      out.push_back(nlohmann::json::parse(request.body));
    }
    return out;
  }

  // Keeps arrival order and repeats, which the tests rely on to tell a resent event from one that
  // was sent once.
  std::vector<std::string> eventIds() const {
    std::vector<std::string> ids;
    for (const auto& envelope : envelopes()) {
      for (const auto& event : envelope.at("events")) ids.push_back(event.at("eventId"));
    }
    return ids;
  }

  Event event(std::string type, std::optional<CustomPayload> payload = std::nullopt,
              Event::Priority priority = Event::Priority::normal) const {
    return Event(std::move(type), std::move(payload), priority, Clock::system().now());
  }

  testing_support::SharedFakes fakes;
  std::unique_ptr<LocalBackend> backend = LocalBackend::start();
  std::shared_ptr<FakeNetwork> network = FakeNetwork::create(ReachabilityConnection::wifi);
};

TEST_F(TelemetryBackendTest, EventsFromManyThreadsArriveOnceInBoundedEnvelopes) {
  ASSERT_NE(backend, nullptr);
  auto telemetry = make();
  constexpr int kThreads = 4;
  constexpr int kEventsPerThread = 60;
  std::mutex idsMutex;
  // A multiset on both sides of the later comparison makes a lost event and a doubled one show up
  // alike as a difference.
  std::multiset<std::string> pushed;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEventsPerThread; ++i) {
        // High for i = 0, 10, 20, 30, 40 and 50, so six events per thread and 24 of the 240 in
        // all.
        const auto priority = (i % 10 == 0) ? Event::Priority::high : Event::Priority::normal;
        Event e = event("thread" + std::to_string(t), std::nullopt, priority);
        {
          // The lock covers just the insert, so that the enqueue calls of the threads can overlap.
          // The id is noted before the event is moved away.
          std::lock_guard lock(idsMutex);
          pushed.insert(e.eventId());
        }
        telemetry->enqueueEvent(std::move(e));
      }
    });
  }
  // Draining while producers still run could find both queues empty for a moment and stop too
  // early.
  for (auto& producer : producers) producer.join();
  drain(*telemetry);

  const auto ids = eventIds();
  EXPECT_EQ(std::multiset<std::string>(ids.begin(), ids.end()), pushed);
  for (const auto& request : backend->received(LocalBackend::kTelemetryPath)) {
    EXPECT_EQ(request.method, "POST");
  }
  for (const auto& envelope : envelopes()) {
    const auto& events = envelope.at("events");
    EXPECT_LE(events.size(), static_cast<std::size_t>(kBatchSize));
    // A high-priority event travels alone, so an envelope that starts with one must hold nothing
    // else.
    if (events.at(0).at("eventPriority") == "high") {
      EXPECT_EQ(events.size(), 1u);
    }
    const auto& context = envelope.at("context");
    EXPECT_EQ(context.at("device").at("id"), testing_support::kInstallRef.toString());
    EXPECT_EQ(context.at("device").at("name"), "Test Phone");
    EXPECT_EQ(context.at("os").dump(), R"({"name":"TestOS","version":"17.2"})");
    EXPECT_EQ(context.at("product").at("bundleId"), "com.example.host");
    EXPECT_EQ(context.at("network").dump(), R"({"wifi":{"ssid":"Office"}})");
  }
}

TEST_F(TelemetryBackendTest, AServerErrorKeepsTheBatchAndTheNextFlushSendsIt) {
  ASSERT_NE(backend, nullptr);
  auto telemetry = make();
  for (const int status : {500, 503}) {
    SCOPED_TRACE(status);
    // Scripts a single answer. The second flush of the round gets the backend's default, which
    // accepts the batch.
    backend->script(LocalBackend::kTelemetryPath, {{.status = status, .body = "{}"}});
    // The backend keeps its requests across both rounds, so the round is measured from this count.
    const std::size_t before = backend->received(LocalBackend::kTelemetryPath).size();
    const Event first = event("first");
    const Event second = event("second");
    telemetry->enqueueEvent(first);
    telemetry->enqueueEvent(second);

    telemetry->flushAllWaiting(10.0);
    // Two events stay below the batch size of 5, so nothing but the explicit flushes sends them,
    // and the error leaves both queued.
    EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 2);
    telemetry->flushAllWaiting(10.0);
    EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);

    const auto all = eventIds();
    // The last four ids belong to this round: two from the refused request and the same two from
    // the accepted one. In the second round eight ids have arrived, and the first four are
    // skipped. The two flushes above must have delivered them for this range to exist.
    const std::vector<std::string> sent(all.end() - 4, all.end());
    EXPECT_EQ(backend->received(LocalBackend::kTelemetryPath).size(), before + 2);
    EXPECT_EQ(sent, (std::vector<std::string>{first.eventId(), second.eventId(), first.eventId(),
                                              second.eventId()}));
  }
}

TEST_F(TelemetryBackendTest, ARefusalDropsTheBatchWithTheStatusTheEndpointGave) {
  ASSERT_NE(backend, nullptr);
  // Created before the service, so that no line logged during the test is missed.
  LogCapture capture;
  auto telemetry = make();
  backend->script(LocalBackend::kTelemetryPath, {{.status = 404, .body = "{}"}});
  telemetry->enqueueEvent(event("refused"));
  telemetry->flushAllWaiting(10.0);
  // A 404 counts as final, unlike the 500 and 503 above: the queue is empty after one request and
  // nothing is sent again.
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
  EXPECT_THAT(capture.messages("Telemetry"), Contains(HasSubstr("refused with status 404")));
  EXPECT_EQ(backend->received(LocalBackend::kTelemetryPath).size(), 1u);
}

TEST_F(TelemetryBackendTest, AnUnencodableEventIsDroppedAndTheEventsBehindItArrive) {
  ASSERT_NE(backend, nullptr);
  LogCapture capture;
  auto telemetry = make();
  const Event before = event("before");
  // NaN has no JSON form, which makes this an event the encoder cannot write.
  const Event bad = event("bad", CustomPayload{{{"speed", PayloadValue{std::nan("")}}}});
  const Event after = event("after");
  for (const Event& e : {before, bad, after}) telemetry->enqueueEvent(e);
  drain(*telemetry);

  // The bad event sits between two good ones, so the check covers both what was queued ahead of it
  // and what was queued behind it.
  EXPECT_EQ(eventIds(), (std::vector<std::string>{before.eventId(), after.eventId()}));
  EXPECT_THAT(capture.messages("Telemetry"),
              Contains(HasSubstr("Dropping telemetry event \"bad\" " + bad.eventId())));
}

}  // namespace
}  // namespace zanthe
