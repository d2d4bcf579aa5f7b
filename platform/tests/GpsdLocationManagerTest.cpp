#include "platform/GpsdLocationManager.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/RecordingLocationDelegate.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;

constexpr double kWaitSeconds = 20;  // only reached when something is broken

// A listening socket on a loopback port: an ephemeral one, or the one given.
struct Listener {
  explicit Listener(const std::string& wanted = "") {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wanted.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(wanted)));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = std::to_string(ntohs(address.sin_port));
  }
  ~Listener() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
  std::string port;
};

// Failures are left to the client's side of the test to notice.
void send(int fd, const std::string& line) {
  const std::string text = line + "\r\n";
  (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// What gpsd says to a new client before any report: the greeting, and the answer to the WATCH
// request, which it returns.
std::string greet(int client) {
  send(client,
       R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})");
  char buffer[512];
  const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
  std::string watch;
  if (n > 0) watch.assign(buffer, static_cast<std::size_t>(n));
  send(client, R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyUSB0",)"
               R"("driver":"NMEA0183","activated":"2026-06-01T08:00:00.000Z","flags":1,"native":0,)"
               R"("bps":4800,"parity":"N","stopbits":1,"cycle":1.00}]})");
  send(client, R"({"class":"WATCH","enable":true,"json":true,"nmea":false,"raw":0,"scaled":false,)"
               R"("timing":false,"split24":false,"pps":false})");
  return watch;
}

// Speaks as gpsd does to one client: the greeting and the answer to its WATCH at once, the given
// reports once the test opens the gate, and hangs up when the test asks it to (or when it goes
// away, so a failing test never leaves it waiting).
class FakeGpsd {
 public:
  explicit FakeGpsd(std::vector<std::string> reports)
      : thread_([this, reports = std::move(reports), gate = gate_.get_future(),
                 hangUp = hangUp_.get_future()] { serve(reports, gate, hangUp); }) {}
  ~FakeGpsd() {
    openGate();
    hangUp();
    thread_.join();
  }
  const std::string& port() const { return listener_.port; }
  const std::string& watchRequest() const { return watch_; }
  void openGate() { settle(gate_, gateOpen_); }
  void hangUp() { settle(hangUp_, hungUp_); }

 private:
  static void settle(std::promise<void>& promise, bool& done) {
    if (!std::exchange(done, true)) promise.set_value();
  }
  void serve(const std::vector<std::string>& reports, const std::future<void>& gate,
             const std::future<void>& hangUp) {
    const int client = ::accept(listener_.fd, nullptr, nullptr);
    if (client < 0) return;
    watch_ = greet(client);
    gate.wait();
    for (const auto& report : reports) send(client, report);
    hangUp.wait();
    ::close(client);
  }

  Listener listener_;
  std::string watch_;
  std::promise<void> gate_;
  std::promise<void> hangUp_;
  bool gateOpen_ = false;
  bool hungUp_ = false;
  std::thread thread_;
};

// A gpsd that serves one connection after another on one port, each with its own reports, and
// drops the present one when the test asks (so a client sees gpsd restart).
class RestartingGpsd {
 public:
  explicit RestartingGpsd(std::vector<std::vector<std::string>> sessions,
                          const std::string& port = "")
      : listener_(port), thread_([this, sessions = std::move(sessions)] { serve(sessions); }) {}
  ~RestartingGpsd() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    ::shutdown(listener_.fd, SHUT_RDWR);  // ends a pending accept
    thread_.join();
  }
  const std::string& port() const { return listener_.port; }
  void dropConnection() {
    {
      std::lock_guard lock(mutex_);
      ++drops_;
    }
    changed_.notify_all();
  }

 private:
  void serve(const std::vector<std::vector<std::string>>& sessions) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      const int client = ::accept(listener_.fd, nullptr, nullptr);
      if (client < 0) return;
      greet(client);
      for (const auto& report : sessions[i]) send(client, report);
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return closing_ || drops_ > i; });
      lock.unlock();
      ::close(client);
    }
  }

  Listener listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t drops_ = 0;
  bool closing_ = false;
  std::thread thread_;
};

std::string fixAt(double longitude) {
  return R"({"class":"TPV","device":"/dev/ttyUSB0","mode":2,"lat":50.0,"lon":)" +
         std::to_string(longitude) + R"(,"eph":7})";
}

class GpsdLocationManagerTest : public ::testing::Test {
 protected:
  std::shared_ptr<GpsdLocationManager> make(const std::string& port) {
    // Short waits between tries keep the reconnecting tests quick.
    auto manager = GpsdLocationManager::create(
        "127.0.0.1", port, std::make_shared<ImmediateExecutor>(),
        std::make_shared<LocationAuthorization>(), clock,
        {.firstDelaySeconds = 0.01, .maxDelaySeconds = 0.05}, [this](const std::string& line) {
          std::lock_guard lock(logMutex);
          logLines.push_back(line);
        });
    manager->setDelegate(events);
    return manager;
  }
  std::vector<std::string> log() {
    std::lock_guard lock(logMutex);
    return logLines;
  }

  std::mutex logMutex;
  std::vector<std::string> logLines;

  ManualClock clock;
  std::shared_ptr<RecordingLocationDelegate> events = std::make_shared<RecordingLocationDelegate>();
};

TEST_F(GpsdLocationManagerTest, FixesBecomeLocationsAndRegionEventsUntilGpsdHangsUp) {
  FakeGpsd gpsd({
      R"({"class":"TPV","device":"/dev/ttyUSB0","mode":1,"time":"2026-06-01T07:59:59.000Z"})",
      R"({"class":"TPV","device":"/dev/ttyUSB0","mode":3,"time":"2026-06-01T08:00:00.000Z",)"
      R"("lat":50.0,"lon":9.99,"altMSL":120.5,"epx":3.0,"epy":4.0,"epv":8.0,"track":90.0,)"
      R"("speed":1.5})",
      R"({"class":"SKY","device":"/dev/ttyUSB0","satellites":[]})",
      R"({"class":"TPV","device":"/dev/ttyUSB0","mode":2,"lat":50.0,"lon":10.0,"eph":12.0})",
  });
  auto manager = make(gpsd.port());
  manager->startMonitoringForRegion(
      CircularRegion{.identifier = "A", .center = {50.0, 10.0}, .radius = 100});
  manager->startUpdatingLocation();
  gpsd.openGate();  // the fixes come once both are in place

  ASSERT_TRUE(events->waitFor(6, kWaitSeconds));
  gpsd.hangUp();
  ASSERT_TRUE(events->waitFor(7, kWaitSeconds));
  EXPECT_THAT(events->take(),
              ElementsAre("start A", "location 50.0000,9.9900", "state outside A",
                          "location 50.0000,10.0000", "state inside A", "enter A", "error 0"));
  EXPECT_THAT(gpsd.watchRequest(), ::testing::HasSubstr("?WATCH="));

  const auto fixes = events->locations();
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_DOUBLE_EQ(fixes[0].horizontalAccuracy, 5.0);  // from epx and epy
  EXPECT_DOUBLE_EQ(fixes[0].altitude, 120.5);
  EXPECT_DOUBLE_EQ(fixes[0].verticalAccuracy, 8.0);
  EXPECT_DOUBLE_EQ(fixes[0].course, 90.0);
  EXPECT_DOUBLE_EQ(fixes[0].speed, 1.5);
  EXPECT_DOUBLE_EQ(fixes[0].timestamp.unixTime(), 1780300800.0);  // 2026-06-01T08:00:00Z
  EXPECT_DOUBLE_EQ(fixes[1].horizontalAccuracy, 12.0);
  EXPECT_EQ(fixes[1].verticalAccuracy, -1);  // a 2D fix has no altitude
  EXPECT_EQ(fixes[1].course, -1);
  EXPECT_EQ(fixes[1].speed, -1);
  EXPECT_EQ(fixes[1].timestamp, clock.now());
}

TEST_F(GpsdLocationManagerTest, NoGpsdListeningIsALocationError) {
  std::string port;
  {
    Listener closed;  // a port that was free a moment ago and has nobody listening now
    port = closed.port;
  }
  auto manager = make(port);
  manager->startUpdatingLocation();
  ASSERT_TRUE(events->waitFor(1, kWaitSeconds));
  EXPECT_THAT(events->take(), ElementsAre("error 0"));
}

TEST_F(GpsdLocationManagerTest, StoppingUpdatesClosesTheConnection) {
  FakeGpsd gpsd(
      {R"({"class":"TPV","device":"/dev/ttyUSB0","mode":2,"lat":50.0,"lon":10.0,"eph":7})"});
  auto manager = make(gpsd.port());
  manager->startUpdatingLocation();
  gpsd.openGate();
  ASSERT_TRUE(events->waitFor(1, kWaitSeconds));
  manager->stopUpdatingLocation();  // returns once the reader has closed the connection
  gpsd.hangUp();
  EXPECT_THAT(events->take(), ElementsAre("location 50.0000,10.0000"));
}

// A passing loss: gpsd drops the connection (it restarted) and is back a moment later. The loss
// is reported once, and fixes resume over a new connection without a stop and start.
TEST_F(GpsdLocationManagerTest, ALostGpsdIsReconnectedAndFixesResume) {
  RestartingGpsd gpsd({{fixAt(10.0)}, {fixAt(10.5)}});
  auto manager = make(gpsd.port());
  manager->startUpdatingLocation();
  ASSERT_TRUE(events->waitFor(1, kWaitSeconds));
  gpsd.dropConnection();
  ASSERT_TRUE(events->waitFor(3, kWaitSeconds));
  EXPECT_THAT(events->take(),
              ElementsAre("location 50.0000,10.0000", "error 0", "location 50.0000,10.5000"));
  EXPECT_THAT(log(), ElementsAre("The connection to gpsd was lost. Connecting again while fixes "
                                 "are needed.",
                                 "gpsd at 127.0.0.1:" + gpsd.port() + " is reachable again."));
  manager->stopUpdatingLocation();
}

// gpsd starts after the host: the first tries fail (reported once), a later one finds it.
TEST_F(GpsdLocationManagerTest, GpsdStartedAfterTheHostIsFoundByALaterTry) {
  std::string port;
  {
    Listener free;
    port = free.port;
  }
  auto manager = make(port);
  manager->startUpdatingLocation();
  ASSERT_TRUE(events->waitFor(1, kWaitSeconds));
  RestartingGpsd gpsd({{fixAt(10.0)}}, port);
  ASSERT_TRUE(events->waitFor(2, kWaitSeconds));
  EXPECT_THAT(events->take(), ElementsAre("error 0", "location 50.0000,10.0000"));
  EXPECT_THAT(log(), ElementsAre("gpsd is not reachable at 127.0.0.1:" + port +
                                     ". Connecting again while fixes are needed.",
                                 "gpsd at 127.0.0.1:" + port + " is reachable again."));
  manager->stopUpdatingLocation();
}

}  // namespace
}  // namespace zanthe
