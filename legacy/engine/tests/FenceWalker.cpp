// A host process that walks one device into the yard fence and out again, on a given data folder
// and against a given global configuration URL, so that a test can SIGKILL it between steps.
//
//   FenceWalker <data folder> <global configuration URL> <clock start, Unix seconds> <from>
//               [<stop at>] [at-once]
//
// <from> is how far an earlier process got: "start" (no check-in yet), "in" (checked in) or
// "out" (checked out). The walker does what is left, writes one line per step to fd 3 ("ready",
// "in", "out<i>" after each fix away from the fence, "checkedout", "done") and after each line
// keeps the host's main queue running until a line arrives on stdin; "quit" ends the process.
// <stop at> "before-commit" or "after-commit": at that moment of the check-in's store
// transaction the walker writes the moment's name and stops there for good (to be killed).
// Coming back checked out it feeds a few fixes away from the fence before "done".
// "at-once": right after "ready" it feeds fixes without waiting for the stored check-in to be
// restored, first a few in the yard when it comes back checked in. Time moves through the timer
// service, so the retries the engine schedules fire as they come due.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "core/context/ZantheSDKContext.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/engine/QLZantheEngine.hpp"
#include "legacy/engine/QLZantheQueues.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/InMemoryUserDefaults.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe {
namespace {

constexpr const char* kApiKey = "key-1";
constexpr double kYardLat = 52.52;
constexpr double kYardLon = 13.405;
constexpr double kWait = 20.0;
constexpr int kFixesAway = 40;  // and at most as many in the yard
constexpr int kFixesInYardAtOnce = 5;
constexpr int kFixesAfterCheckOut = 8;  // more than the check-out's window of five

class WalkDelegate final : public QLPLocationDelegate {
 public:
  bool respondsTo(Method method) const override {
    return method == Method::didCheckIntoFenceAtLocation || method == Method::didCheckOutFromFence;
  }
  void didCheckIntoFence(const QLRuleFence&, const QLZoneInfo&, const Location&, bool,
                         const CustomData&) override {
    ++checkIns;
  }
  void didCheckOutFromFence(const QLRuleFence&, const QLZoneInfo&, Date, std::int64_t,
                            const CustomData&) override {
    ++checkOuts;
  }
  std::atomic<int> checkIns{0};
  std::atomic<int> checkOuts{0};
};

// Lines from stdin, read on a thread of its own so the main queue keeps running meanwhile.
class Commands {
 public:
  Commands() {
    std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        std::lock_guard lock(mutex_);
        lines_ = line == "quit" ? -1 : lines_ + 1;
        if (lines_ < 0) break;
      }
      std::lock_guard lock(mutex_);
      lines_ = -1;
    }).detach();
  }
  // Runs the main queue until the next line; false once stdin says "quit" or closes.
  bool awaitNext() {
    MainQueue::shared()->runUntil(
        [&] {
          std::lock_guard lock(mutex_);
          return lines_ != seen_;
        },
        24 * 3600.0);
    std::lock_guard lock(mutex_);
    if (lines_ < 0) return false;
    seen_ = lines_;
    return true;
  }

 private:
  std::mutex mutex_;
  int lines_ = 0;  // -1: quit
  int seen_ = 0;
};

// A fed fix goes main queue (platform callback), sensors queue (bridge), engine queue (trackers,
// check-out managers), main queue (host calls).
void deliverFix() {
  MainQueue::shared()->runUntilIdle();
  QLSensorsQueueExecute([] {});
  QLDispatchZantheQueue([] {});
  MainQueue::shared()->runUntilIdle();
}

void report(const std::string& step) {
  const std::string line = step + "\n";
  if (::write(3, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(2);
}

int walk(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::cerr << "usage: FenceWalker <data folder> <global URL> <clock start> <start|in|out>"
                 " [<stop at>] [at-once]\n";
    return 64;
  }
  const std::string from = argv[4];
  std::string stopAt;
  bool atOnce = false;
  for (int i = 5; i < argc; ++i) {
    if (std::string(argv[i]) == "at-once") {
      atOnce = true;
    } else {
      stopAt = argv[i];
    }
  }
  Commands commands;
  ZantheSDKContext::setShared(makeTestSdkContext(Uuid::random()));
  auto clock = std::make_shared<ManualClock>(Date::fromUnixTime(std::atof(argv[3])));
  auto timers = std::make_shared<ManualTimerService>(*clock);
  auto simulator = LocationSimulator::create(*timers, MainQueue::shared());
  auto delegate = std::make_shared<WalkDelegate>();

  QLZantheEngine::Environment env;
  env.dataDirectory = argv[1];
  env.mainQueue = MainQueue::shared();
  env.clock = clock;
  env.timers = timers;
  env.locationManager = simulator;
  env.userDefaults = std::make_shared<InMemoryUserDefaults>();
  env.secretStore = std::make_shared<FakeSecretStore>();
  env.globalConfigurationUrl = argv[2];
  env.hostInfo = {{"UIBackgroundModes", {"location"}}};
  env.checkInCommitPoint = [stopAt](std::string_view moment) {
    if (moment != stopAt) return;
    report(std::string(moment));
    while (true) ::pause();
  };
  auto made = QLZantheEngine::create(std::move(env));
  if (!made) {
    std::cerr << "engine: " << made.error().localizedDescription << "\n";
    return 1;
  }
  auto engine = *made;
  engine->setZantheDelegate(delegate, nullptr);
  engine->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(kApiKey));
  auto& main = *MainQueue::shared();
  if (!main.runUntil(
          [&] {
            return engine->authenticationStateProperty().get() ==
                       QLAuthenticationStateAuthenticated &&
                   engine->ruleSetProvider()->currentRuleSet() != nullptr &&
                   simulator->isUpdatingLocation();
          },
          kWait)) {
    std::cerr << "engine never became ready\n";
    return 1;
  }
  report("ready");
  if (!commands.awaitNext()) return 0;

  Location fix;
  fix.horizontalAccuracy = 10;
  if (from == "start") {
    // Fix after fix in the yard: those before the trackers hold the rule set hit nothing.
    // An earlier process ended just after storing its check-in: the restored one counts.
    const auto checkedIn = [&] {
      return delegate->checkIns > 0 || engine->fenceCheckOutManager()->isCheckOutPending().get();
    };
    for (int i = 0; i < kFixesAway && !checkedIn(); ++i) {
      timers->advance(10);
      fix.coordinate = {kYardLat, kYardLon};
      fix.timestamp = clock->now();
      simulator->feedLocation(fix);
      deliverFix();
    }
    if (!main.runUntil(checkedIn, kWait)) {
      std::cerr << "no check-in\n";
      return 1;
    }
    report("in");
    if (!commands.awaitNext()) return 0;
  }
  if (from == "in" && atOnce) {
    // Still in the yard: these fixes must not check the device in again.
    for (int i = 0; i < kFixesInYardAtOnce; ++i) {
      timers->advance(10);
      fix.coordinate = {kYardLat, kYardLon};
      fix.timestamp = clock->now();
      simulator->feedLocation(fix);
      deliverFix();
    }
  }
  // An earlier process may have checked out already, its last step unreported: then nothing is
  // restored, and walking away checks nothing out.
  if (from == "in" && !atOnce &&
      !main.runUntil([&] { return engine->fenceCheckOutManager()->isCheckOutPending().get(); },
                     kWait)) {
    std::cerr << "no stored check-in was restored\n";
  }
  if (from != "out") {
    // A kilometre east, fix after fix, until the check-out manager lets go of the fence. Fixes
    // that come while a new rule set takes over the pending check-outs do not count towards it.
    for (int i = 0; i < kFixesAway && delegate->checkOuts == 0; ++i) {
      timers->advance(60);
      fix.coordinate = {kYardLat, kYardLon + 0.015 + i * 0.0001};
      fix.timestamp = clock->now();
      simulator->feedLocation(fix);
      deliverFix();
      if (delegate->checkOuts > 0) break;
      report("out" + std::to_string(i));
      if (!commands.awaitNext()) return 0;
    }
    if (delegate->checkOuts == 0 && engine->fenceCheckOutManager()->isCheckOutPending().get()) {
      std::cerr << "no check-out\n";
      return 1;
    }
    report("checkedout");
    if (!commands.awaitNext()) return 0;
  } else {
    // Still away. The host heard the check-out before its exit was stored: an earlier process
    // ended in between leaves the check-in stored, and these fixes check it out again.
    for (int i = 0; i < kFixesAfterCheckOut; ++i) {
      timers->advance(60);
      fix.coordinate = {kYardLat, kYardLon + 0.015};
      fix.timestamp = clock->now();
      simulator->feedLocation(fix);
      deliverFix();
    }
  }
  report("done");
  while (commands.awaitNext()) {
  }
  return 0;
}

}  // namespace
}  // namespace zanthe

int main(int argc, char** argv) {
  return zanthe::walk(argc, argv);
}
