// A telemetry service on fakes: manual flush queue and timers, answers taken inline, a scriptable
// uploader, fake reachability monitors and a configuration the test edits.
#pragma once

#include <gtest/gtest.h>

#include <mutex>

#include "core/context/Configuration.hpp"
#include "telemetry/tests/TelemetryFixtures.hpp"

namespace zanthe::testing_support {

// Uploads that wait for the flush queue start when a test calls runAll, and answers are handled
// inline on the immediate executor. Queue counts can therefore be checked right after flushAll
// returns, without waiting.
class TelemetryServiceFixture : public ::testing::Test {
 protected:
  TelemetryServiceFixture() {
    configuration_ = Configuration::defaultConfiguration();
    // Small enough that a handful of events fills several batches: seven events make 3, 3 and 1.
    configuration_.telemetryBatchSize = 3;
    configuration_.telemetryTimeout = 0;  // no timer: flushes come from size and flushAll
  }

  // Takes uploader and the other fakes as they are at this moment, so a test that replaces one has
  // to do so first. The callbacks refer to the fixture, so the service must not outlive it.
  std::shared_ptr<Telemetry> make() {
    TelemetryEnvironment environment;
    environment.uploader = uploader;
    environment.collators.clock = &timers.clock();
    environment.collators.flushQueue = flushQueue;
    environment.collators.scheduler =
        std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
    environment.collators.applicationState = [] { return SDKApplicationState::foreground; };
    environment.collators.battery = battery;
    environment.reachability = network->factory();
    environment.context = [] { return EventContext(); };
    environment.configuration = [this] {
      std::lock_guard lock(mutex_);
      return configuration_;
    };
    environment.answerQueue = immediate;
    environment.clock = &timers.clock();
    return Telemetry::create(std::move(environment));
  }

  std::shared_ptr<Telemetry> makeEnabled() {
    auto telemetry = make();
    telemetry->setEnabled(true);
    return telemetry;
  }

  // The change runs under the lock that the service's configuration callback also takes. The mutex
  // is not recursive, so the change must not enqueue events or call configure itself.
  void configure(const std::function<void(Configuration&)>& change) {
    std::lock_guard lock(mutex_);
    change(configuration_);
  }

  Event event(std::string type = "sdkInit", Event::Priority priority = Event::Priority::normal,
              std::optional<CustomPayload> payload = std::nullopt) {
    // The time comes from the manual clock, so events made without advancing it share one time and
    // are told apart by their ids.
    return Event(std::move(type), std::move(payload), priority, timers.clock().now());
  }

  // The event ids of every uploaded event, in upload order.
  std::vector<std::string> uploadedIds() const {
    // Failed uploads count too, so an event that was kept and sent again appears twice.
    std::vector<std::string> ids;
    for (const auto& e : uploader->events()) ids.push_back(e.at("eventId"));
    return ids;
  }

  SharedFakes fakes;
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> flushQueue = std::make_shared<ManualExecutor>();
  std::shared_ptr<ImmediateExecutor> immediate = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>(BatteryState::unplugged);
  std::shared_ptr<FakeTelemetryUploader> uploader = std::make_shared<FakeTelemetryUploader>();
  std::shared_ptr<FakeNetwork> network = FakeNetwork::create(ReachabilityConnection::wifi);

 private:
  std::mutex mutex_;  // guards configuration_
  Configuration configuration_;
};

}  // namespace zanthe::testing_support
