#include "legacy/engine/QLRemoteSensorDataService.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "legacy/engine/QLRemoteActivitySensor.hpp"
#include "legacy/engine/QLRemoteLocationSensor.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr auto kWait = std::chrono::seconds(20);  // only reached when something is broken

class QLRemoteSensorDataServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { QLLogMsg::setSharedLogMsg(logs); }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  std::shared_ptr<QLRemoteSensorDataService> connect() {
    auto service = QLRemoteSensorDataService::connect("127.0.0.1", host.port(), queue);
    EXPECT_TRUE(service.has_value());
    host.accept();
    (*service)->setErrorHandler([this](const Error& e) { lost.set_value(e); });
    return service ? *service : nullptr;
  }

  Error waitForLoss() {
    auto future = lost.get_future();
    EXPECT_EQ(future.wait_for(kWait), std::future_status::ready);
    return future.get();
  }

  std::shared_ptr<CapturingLogMsg> logs = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<ImmediateExecutor> queue = std::make_shared<ImmediateExecutor>();
  ManualClock clock;
  FakeRemoteSensorHost host;
  std::promise<Error> lost;
};

TEST(QLRemoteAPICommandTest, NumbersAndNamesMapBothWays) {
  const std::vector<std::pair<int, std::string_view>> commands = {
      {1, "setProperties"}, {2, "setTargetAccuracy"}, {3, "setEnabled"}, {4, "setGeofences"}};
  for (const auto& [number, name] : commands) {
    EXPECT_EQ(QLStringFromRemoteAPI_Command(number), name);
    EXPECT_EQ(QLRemoteAPI_CommandFromString(name), number);
  }
  for (int unknown : {0, 5, -1}) EXPECT_EQ(QLStringFromRemoteAPI_Command(unknown), std::nullopt);
  for (std::string_view unknown : {"", "SetEnabled", "setProperties "}) {
    EXPECT_EQ(QLRemoteAPI_CommandFromString(unknown), 0) << unknown;
  }
}

TEST(QLRemoteSensorMessageTest, CommandMessagesCarryTheSensorsWireName) {
  ManualClock clock;
  QLRemoteLocationSensor sensor(clock);
  EXPECT_EQ(QLRemoteSensorMakeMessage_SetEnabled(sensor, true),
            nlohmann::json::parse(R"({"command":"setEnabled","sensor":"location","enable":true})"));
  EXPECT_EQ(QLRemoteSensorMakeMessage_SetTargetAccuracy(sensor, 65.5),
            nlohmann::json::parse(
                R"({"command":"setTargetAccuracy","sensor":"location","accuracy":65.5})"));
  EXPECT_EQ(QLRemoteSensorMakeMessage_SetGeofences(
                sensor, {{{50.5, 10.25}, {50.75, 10.5}, {50.5, 10.75}}, {}}),
            nlohmann::json::parse(R"({"command":"setGeofences","sensor":"location",)"
                                  R"("coordinates":["10.250000 50.500000,10.500000 50.750000,)"
                                  R"(10.750000 50.500000,",""]})"));
}

// What the remote location sensor makes of the values it is given.
struct RemoteFixCase {
  const char* name;
  const char* values;
  bool accepted;
};

TEST(QLRemoteLocationSensorTest, KeepsFixesInThePlatformsRangesOnly) {
  const RemoteFixCase cases[] = {
      {"plain fix", R"({"latitude":50.1,"longitude":10.2,"accuracy":12.5})", true},
      {"range edges", R"({"latitude":-90,"longitude":180,"accuracy":0})", true},
      {"optional values",
       R"({"latitude":1,"longitude":2,"accuracy":3,"altitude":120,)"
       R"("speed":1.5,"course":359})",
       true},
      {"latitude too far north", R"({"latitude":90.5,"longitude":10,"accuracy":5})", false},
      {"longitude too far west", R"({"latitude":50,"longitude":-180.1,"accuracy":5})", false},
      {"negative accuracy", R"({"latitude":50,"longitude":10,"accuracy":-1})", false},
      {"accuracy as text", R"({"latitude":50,"longitude":10,"accuracy":"5"})", false},
      {"accuracy missing", R"({"latitude":50,"longitude":10})", false},
      {"latitude missing", R"({"longitude":10,"accuracy":5})", false},
      {"negative speed", R"({"latitude":50,"longitude":10,"accuracy":5,"speed":-2})", false},
      {"course past a turn", R"({"latitude":50,"longitude":10,"accuracy":5,"course":361})", false},
      {"altitude as text", R"({"latitude":50,"longitude":10,"accuracy":5,"altitude":"high"})",
       false},
  };
  auto logs = std::make_shared<CapturingLogMsg>();
  QLLogMsg::setSharedLogMsg(logs);
  ManualClock clock;
  for (const auto& c : cases) {
    QLRemoteLocationSensor sensor(clock);
    sensor.setValuesFromRemote(nlohmann::json::parse(c.values));
    EXPECT_EQ(sensor.location().get().has_value(), c.accepted) << c.name;
    EXPECT_EQ(logs->take().size(), c.accepted ? 0U : 1U) << c.name;
  }
  QLLogMsg::setSharedLogMsg(nullptr);

  // A non-finite accuracy cannot be written in JSON text, but a caller can build one.
  QLRemoteLocationSensor sensor(clock);
  sensor.setValuesFromRemote({{"latitude", 1}, {"longitude", 2}, {"accuracy", NAN}});
  EXPECT_FALSE(sensor.location().get().has_value());
}

TEST(QLRemoteLocationSensorTest, ADroppedFixKeepsThePreviousOne) {
  ManualClock clock;
  QLRemoteLocationSensor sensor(clock);
  sensor.setValuesFromRemote({{"latitude", 50.0},
                              {"longitude", 10.0},
                              {"accuracy", 8.0},
                              {"altitude", 100.0},
                              {"speed", 2.0},
                              {"course", 90.0}});
  sensor.setValuesFromRemote({{"latitude", 91.0}, {"longitude", 10.0}, {"accuracy", 8.0}});
  const auto fix = sensor.location().get();
  ASSERT_TRUE(fix.has_value());
  EXPECT_EQ(fix->coordinate, (LocationCoordinate2D{50.0, 10.0}));
  EXPECT_EQ(fix->horizontalAccuracy, 8.0);
  EXPECT_EQ(fix->altitude, 100.0);
  EXPECT_EQ(fix->verticalAccuracy, 0.0);
  EXPECT_EQ(fix->speed, 2.0);
  EXPECT_EQ(fix->course, 90.0);
  EXPECT_EQ(fix->timestamp, clock.now());
}

TEST_F(QLRemoteSensorDataServiceTest, HostValuesReachTheirSensorsUntilTheHostHangsUp) {
  auto service = connect();
  ASSERT_TRUE(service);
  auto location = std::make_shared<QLRemoteLocationSensor>(clock);
  auto activity = std::make_shared<QLRemoteActivitySensor>();
  service->registerSensor(location);
  service->registerSensor(activity);
  std::vector<double> latitudes;
  auto observation = location->location().addObserver(
      false, [&](const auto&, const auto& now) { latitudes.push_back(now->coordinate.latitude); });

  host.send(R"({"sensor":"location","values":{"latitude":50.1,"longitude":10.2,"accuracy":5}})"
            "\n");
  host.send(R"({"sensor":"location","values":{"latitude":95,"longitude":10.2,"accuracy":5}})"
            "\r\n");
  host.send("not json\n\n[1,2]\n");
  host.send(R"({"sensor":"bearing","values":{}})"
            "\n");
  host.send(R"({"sensor":"activity","values":{"isWalking":true,"isRunning":"yes"}})"
            "\n");
  // One message split across writes.
  host.send(R"({"sensor":"location","values":{"latitude":-33.9,)");
  host.send(R"("longitude":151.2,"accuracy":20}})"
            "\n");
  host.hangUp();

  const Error e = waitForLoss();
  EXPECT_EQ(e.domain, QLRemoteSensorDataService::kErrorDomain);
  EXPECT_EQ(e.code, QLRemoteSensorDataService::kErrorConnectionLost);
  EXPECT_THAT(latitudes, ElementsAre(50.1, -33.9));
  EXPECT_TRUE(activity->isWalking());
  EXPECT_FALSE(activity->isRunning());
  EXPECT_FALSE(activity->isImmobile());
  EXPECT_FALSE(service->isConnected());
  EXPECT_FALSE(service->sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*location, false)));

  std::vector<std::string> dropped;
  for (const auto& line : logs->take()) dropped.push_back(line.message);
  EXPECT_THAT(
      dropped,
      ElementsAre(HasSubstr("latitude missing or out of range"), HasSubstr("not {sensor, values}"),
                  HasSubstr("not {sensor, values}"), HasSubstr("unknown sensor \"bearing\""),
                  HasSubstr("closed the connection")));
}

TEST_F(QLRemoteSensorDataServiceTest, CommandsGoToTheHostOneLineEach) {
  auto service = connect();
  ASSERT_TRUE(service);
  QLRemoteLocationSensor sensor(clock);
  const std::vector<std::vector<LocationCoordinate2D>> fences = {
      {{50, 10}, {50.1, 10}, {50, 10.1}}};
  EXPECT_TRUE(sensor.startSensor(*service, fences));
  EXPECT_TRUE(service->sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(sensor, true)));
  EXPECT_TRUE(service->sendJsonObject(QLRemoteSensorMakeMessage_SetTargetAccuracy(sensor, 10)));
  EXPECT_EQ(nlohmann::json::parse(host.readLine()),
            QLRemoteSensorMakeMessage_SetGeofences(sensor, fences));
  EXPECT_EQ(nlohmann::json::parse(host.readLine()),
            QLRemoteSensorMakeMessage_SetEnabled(sensor, true));
  EXPECT_EQ(nlohmann::json::parse(host.readLine()),
            QLRemoteSensorMakeMessage_SetTargetAccuracy(sensor, 10));
}

TEST_F(QLRemoteSensorDataServiceTest, AnEndlessLineEndsTheLink) {
  auto service = connect();
  ASSERT_TRUE(service);
  const std::string chunk(64 * 1024, 'x');
  for (std::size_t sent = 0; sent <= QLRemoteSensorDataService::kMaximumLineBytes;
       sent += chunk.size()) {
    host.send(chunk);
  }
  EXPECT_EQ(waitForLoss().code, QLRemoteSensorDataService::kErrorConnectionLost);
}

TEST_F(QLRemoteSensorDataServiceTest, ReleasingTheServiceStopsItWithoutReportingALoss) {
  auto service = connect();
  ASSERT_TRUE(service);
  service.reset();
  EXPECT_EQ(host.readLine(), "");  // the host sees the hang-up
  EXPECT_EQ(lost.get_future().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

TEST(QLRemoteSensorDataServiceConnectTest, NoHostListeningIsAnError) {
  int port = 0;
  {
    FakeRemoteSensorHost closed;  // its port is free again once it is gone
    port = closed.port();
  }
  auto service =
      QLRemoteSensorDataService::connect("127.0.0.1", port, std::make_shared<ImmediateExecutor>());
  ASSERT_FALSE(service.has_value());
  EXPECT_EQ(service.error().code, QLRemoteSensorDataService::kErrorConnectFailed);
}

TEST(QLRemoteSensorDataServiceConnectTest, OnlyARemoteProfileConnects) {
  FakeRemoteSensorHost host;
  const auto hostInfo = nlohmann::json{{QLDeviceProfile::kRemotePortKey, host.port()}};
  auto queue = std::make_shared<ImmediateExecutor>();
  const auto refused = QLDeviceProfile::resolve("QLZantheDeviceProfileRemote", hostInfo,
                                                {.remoteProfilesEnabled = false});
  EXPECT_EQ(QLRemoteSensorDataService::connectForProfile(refused, queue), nullptr);
  const auto remote = QLDeviceProfile::resolve("QLZantheDeviceProfileRemote", hostInfo,
                                               {.remoteProfilesEnabled = true});
  auto service = QLRemoteSensorDataService::connectForProfile(remote, queue);
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->isConnected());
}

}  // namespace
}  // namespace zanthe
