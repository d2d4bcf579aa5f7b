#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "legacy/engine/QLRemoteLocationSensor.hpp"
#include "legacy/engine/QLRemoteSensorDataService.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"

namespace zanthe {
namespace {

// Messages sent from several threads at once arrive whole, one per line, none lost, while the
// host is also sending values to a sensor.
TEST(QLRemoteSensorDataServiceConcurrencyTest, MessagesFromManyThreadsArriveWhole) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 200;
  FakeRemoteSensorHost host;
  auto service = QLRemoteSensorDataService::connect("127.0.0.1", host.port(),
                                                    std::make_shared<ImmediateExecutor>());
  ASSERT_TRUE(service.has_value());
  host.accept();
  ManualClock clock;
  auto sensor = std::make_shared<QLRemoteLocationSensor>(clock);
  (*service)->registerSensor(sensor);

  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kMessages; ++i) {
        (*service)->sendJsonObject(
            QLRemoteSensorMakeMessage_SetTargetAccuracy(*sensor, t * kMessages + i));
      }
    });
  }
  for (int i = 0; i < kMessages; ++i) {
    host.send(R"({"sensor":"location","values":{"latitude":)" + std::to_string(i % 90) +
              R"(,"longitude":10,"accuracy":5}})"
              "\n");
  }
  std::set<double> accuracies;
  for (int i = 0; i < kThreads * kMessages; ++i) {
    const auto message = nlohmann::json::parse(host.readLine(), nullptr, false);
    ASSERT_TRUE(message.is_object()) << "line " << i;
    accuracies.insert(message.at("accuracy").get<double>());
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(accuracies.size(), static_cast<std::size_t>(kThreads * kMessages));
}

}  // namespace
}  // namespace zanthe
