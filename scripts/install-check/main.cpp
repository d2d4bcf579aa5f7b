// A host application as small as it gets, built against the installed package with nothing but
// its one include: it authenticates with an API key against a backend, walks into a fence through
// the location simulator, and exits 0 once its delegate hears the check-in (1 after 30 s without
// one, with what was missing). With --return it returns from main at once after the check-in,
// while the SDK's threads still deliver it, as C++ programs usually end
// (examples/tests/return_from_main.py runs it so).
//   install_check --backend GLOBAL_URL --api-key KEY --at LATITUDE,LONGITUDE [--return]
#include <QLZantheSDK.hpp>
#include <cstdio>
#include <iostream>
#include <string>

using namespace zanthe;

struct Host final : QLPLocationDelegate, QLPSessionDelegate {
  bool checkedIn = false;
  std::string failure;
  bool respondsTo(Method method) const override {
    return method != Method::didCheckIntoFenceAtCoordinate;
  }
  void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone, const Location&, bool,
                         const CustomData&) override {
    std::cout << "checked in to " << fence.name() << " (zone " << zone.name << ")\n";
    checkedIn = true;
  }
  void authenticationWasDeniedWithReason(const std::string& reason) override { failure = reason; }
  void authenticationFailedWithError(const Error& error) override {
    failure = error.localizedDescription;
  }
};

int main(int argc, char** argv) {
  std::string backend, apiKey;
  Location fix;
  fix.horizontalAccuracy = 10;
  bool returnFromMain = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--return") {
      returnFromMain = true;
      continue;
    }
    if (i + 1 == argc) break;
    const char* value = argv[++i];
    if (option == "--backend") backend = value;
    if (option == "--api-key") apiKey = value;
    if (option == "--at") {
      std::sscanf(value, "%lf,%lf", &fix.coordinate.latitude, &fix.coordinate.longitude);
    }
  }
  auto simulator = LocationSimulator::create(TimerService::system());
  QLLocationManager::Environment environment;
  environment.platform.locationManager = simulator;
  environment.settings.backgroundLocationUpdates = true;
  QLLocationManager::installEnvironment(environment);

  auto& manager = QLLocationManager::instance();
  auto host = std::make_shared<Host>();
  manager.setZantheDelegate(host);
  manager.authenticateWithApiKey(apiKey, QLLocationManager::kDefaultAuthorizationLevel, backend);

  auto main = MainQueue::shared();
  const bool answered =
      main->runUntil([&] { return !host->failure.empty() || !manager.zoneInfos().empty(); }, 30);
  // A few fixes a second apart, as a device standing in the fence reports them.
  for (int second = 0; answered && host->failure.empty() && !host->checkedIn && second < 20;
       ++second) {
    fix.timestamp = Clock::system().now();
    simulator->feedLocation(fix);
    main->runUntil([&] { return host->checkedIn; }, 1);
  }
  if (!host->checkedIn) {
    std::cerr << "install check: "
              << (!host->failure.empty() ? "authentication failed: " + host->failure
                  : !answered            ? "no zones within 30 s of authenticating"
                                         : "no check-in within 20 s in the fence")
              << "\n";
  }
  if (returnFromMain) return host->checkedIn ? 0 : 1;
  // The framework's threads run until the process ends: end it without static destructors.
  exitHostProcess(host->checkedIn ? 0 : 1);
}
