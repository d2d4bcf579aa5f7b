/*
 * Puts the telemetry service under load from several producer threads while its configuration
 * changes or its uploads fail, and checks that no event is lost. Each test builds a service with
 * system collators and a fake uploader, starts the producers, joins them, drains the queues and
 * compares the event ids that the uploader saw. The join has to come before the drain, because an
 * empty queue proves nothing while events are still being pushed. The service reads the
 * configuration that a test may be changing, so both sides take the fixture's mutex.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/GlobalQueue.hpp"
#include "telemetry/Telemetry.hpp"
#include "telemetry/tests/TelemetryFixtures.hpp"

namespace zanthe {
namespace {

using testing_support::SharedFakes;

constexpr int kThreads = 4;
// With four threads this makes 600 events. Every tenth is high, so 60 go out alone and 540 in
// batches.
constexpr int kEventsPerThread = 150;
constexpr std::int64_t kBatchSize = 5;

class TelemetryConcurrencyTest : public ::testing::Test {
 protected:
  // The service comes back disabled, and the test has to enable it before it enqueues. The
  // configuration callback refers to the fixture, which must therefore outlive the service.
  std::shared_ptr<Telemetry> make() {
    TelemetryEnvironment environment;
    environment.uploader = uploader;
    environment.collators = CollatorEnvironment::system();
    environment.collators.applicationState = [] { return SDKApplicationState::foreground; };
    environment.reachability = network->factory();
    environment.context = [] { return EventContext(); };
    environment.configuration = [this] {
      std::lock_guard lock(mutex);
      // Returns a copy that is complete before the lock is released, so the service does not read
      // the member while the test changes it.
      return configuration;
    };
    // Answers arrive on a global queue, so they can overlap with producers that are still
    // enqueueing.
    environment.answerQueue = globalQueue(QualityOfService::userInitiated);
    environment.clock = &Clock::system();
    return Telemetry::create(std::move(environment));
  }

  // Flushes until both queues are empty; each round waits for its answers.
  static void drain(Telemetry& telemetry) {
    // The bound ends the loop if a batch can never leave, and the checks after the call then
    // report the shortfall.
    for (int round = 0; round < 1000; ++round) {
      if (telemetry.normalPriorityCollator()->count() == 0 &&
          telemetry.highPriorityCollator()->count() == 0) {
        return;
      }
      telemetry.flushAllWaiting(5.0);
    }
  }

  SharedFakes fakes;
  std::shared_ptr<FakeTelemetryUploader> uploader = std::make_shared<FakeTelemetryUploader>();
  std::shared_ptr<FakeNetwork> network = FakeNetwork::create(ReachabilityConnection::wifi);
  std::mutex mutex;  // guards configuration
  Configuration configuration = [] {
    Configuration c = Configuration::defaultConfiguration();
    c.telemetryBatchSize = kBatchSize;
    c.telemetryTimeout = 0;
    return c;
  }();
};

TEST_F(TelemetryConcurrencyTest, EventsFromManyThreadsArriveOnceInBoundedEnvelopes) {
  auto telemetry = make();
  telemetry->setEnabled(true);
  std::vector<std::thread> producers;
  std::mutex idsMutex;
  std::set<std::string> pushed;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the thread is running.
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEventsPerThread; ++i) {
        const auto priority = (i % 10 == 0) ? Event::Priority::high : Event::Priority::normal;
        Event event("thread" + std::to_string(t), std::nullopt, priority, Clock::system().now());
        {
          std::lock_guard lock(idsMutex);
          pushed.insert(event.eventId());
        }
        telemetry->enqueueEvent(std::move(event));
      }
    });
  }
  // Meanwhile the endpoint moves between two hosts, replacing the monitor under the producers.
  std::thread reconfigure([&] {
    for (int i = 0; i < 50; ++i) {
      // Locked anew in each round, so that producers can read the configuration between two
      // changes.
      std::lock_guard lock(mutex);
      configuration.telemetryEndpoint =
          Url::parse(i % 2 ? "https://a.example.org/" : "https://b.example.org/").value();
    }
  });
  for (auto& producer : producers) producer.join();
  reconfigure.join();
  drain(*telemetry);

  const std::size_t total = static_cast<std::size_t>(kThreads) * kEventsPerThread;
  ASSERT_TRUE(uploader->waitForEvents(total, 60.0));
  // The size of this multiset catches repeats and the set comparison catches losses. With one id
  // doubled and another lost, the size would still be 600, but the set would hold 599 ids and
  // differ from pushed.
  std::multiset<std::string> uploaded;
  for (const auto& envelope : uploader->envelopes()) {
    EXPECT_LE(envelope.at("events").size(), static_cast<std::size_t>(kBatchSize));
    const auto& context = envelope.at("context");
    EXPECT_EQ(context.at("device").at("id"), testing_support::kInstallRef.toString());
    EXPECT_EQ(context.at("os").at("name"), "TestOS");
    EXPECT_EQ(context.at("product").at("name"), "Host");
    for (const auto& event : envelope.at("events")) {
      uploaded.insert(event.at("eventId").get<std::string>());
      if (event.at("eventPriority") == "high") {
        EXPECT_EQ(envelope.at("events").size(), 1u);
      }
    }
  }
  EXPECT_EQ(uploaded.size(), total);
  EXPECT_EQ(std::set<std::string>(uploaded.begin(), uploaded.end()), pushed);
}

TEST_F(TelemetryConcurrencyTest, AServerErrorKeepsTheBatchForALaterFlushUnderLoad) {
  // The first three uploads fail in this order, and later ones get the uploader's default answer.
  uploader->script(
      {UploadOutcome::status(503), UploadOutcome::status(502), UploadOutcome::transportFailure()});
  auto telemetry = make();
  telemetry->setEnabled(true);
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        telemetry->enqueueEvent(
            Event("e", std::nullopt, Event::Priority::normal, Clock::system().now()));
      }
    });
  }
  for (auto& producer : producers) producer.join();
  drain(*telemetry);
  // The uploader also records the events of failed uploads, so reaching 160 here does not prove
  // that each arrived. The count of distinct ids below does.
  ASSERT_TRUE(uploader->waitForEvents(static_cast<std::size_t>(kThreads) * 40, 60.0));
  // The three failed envelopes were sent again: every event is there, some twice.
  std::set<std::string> distinct;
  for (const auto& event : uploader->events()) distinct.insert(event.at("eventId"));
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads) * 40);
  EXPECT_EQ(telemetry->normalPriorityCollator()->count(), 0);
}

}  // namespace
}  // namespace zanthe
