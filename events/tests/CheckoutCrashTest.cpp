#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/PendingEvent.hpp"
#include "events/TriggerNotificationManager.hpp"
#include "events/tests/EventsFixtures.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "persistence/tests/StoreTestSupport.hpp"
#include "testing/RecordingNotificationPoster.hpp"

// GCC 12 at -O3 takes the inactive member of a std::expected for uninitialized (a false positive
// of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace zanthe {
namespace {

using events_testing::kSampleTime;
using events_testing::sampleLocation;

struct Report {
  enum Kind : std::uint8_t { pendingStored, checkingOut };
  Kind kind = pendingStored;
  Uuid::Bytes chain{};
};

std::shared_ptr<AppState> state() {
  return std::make_shared<AppState>(0.5, kSampleTime, "always", std::vector<std::string>{},
                                    "foreground");
}

// Waits for the store's queue to have run everything queued before.
void drain(DataController& controller) {
  std::promise<void> done;
  controller.fetchItems("PendingEvent", std::nullopt, [&done](auto) { done.set_value(); });
  done.get_future().wait();
}

// The checking-out process: stores a pending event, reports it, checks it out (reporting the
// start), and goes on until killed.
void runCheckouts(const std::filesystem::path& dataDirectory, int reportFd) {
  setDataDirectoryOverride(dataDirectory);
  ZantheSDKContext::setShared(events_testing::makeContext());
  ManualClock clock;
  DataController controller(DataController::Options{.clock = &clock});
  auto poster = std::make_shared<RecordingNotificationPoster>();
  TriggerNotificationManager manager(poster, controller, clock);
  const auto send = [reportFd](Report::Kind kind, const Uuid& chain) {
    const Report report{kind, chain.bytes()};
    if (::write(reportFd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
      ::_exit(5);
    }
  };
  for (int i = 0; i < 1000000; ++i) {
    const Uuid chain = Uuid::random();
    const std::vector fix = {sampleLocation(1, 2, kSampleTime)};
    auto pending =
        PendingEvent::make(
            chain,
            {std::make_shared<FenceEntered>(Uuid::random(), "Gate", kSampleTime, fix,
                                            TriggerEngine::ql, state())},
            json::Value{{"type", "fence"}, {"id", "F"}},
            std::make_shared<ZoneInfo>(Uuid::random(), "Hall", std::map<std::string, std::string>{},
                                       Uuid::random()))
            .value();
    std::promise<bool> stored;
    controller.insert(pending,
                      [&stored](std::expected<void, Error> r) { stored.set_value(r.has_value()); });
    if (!stored.get_future().get()) ::_exit(4);
    send(Report::pendingStored, chain);
    send(Report::checkingOut, chain);
    manager.checkout(pending,
                     std::make_shared<FenceExited>(Uuid::random(), "Gate", kSampleTime, fix, 5, 1,
                                                   1, TriggerEngine::ql, state()),
                     {});
    drain(controller);
  }
  ::_exit(0);
}

[[maybe_unused]] const bool kRunsAsCheckouts = runAsChild("checkouts", runCheckouts);

class CheckoutCrashTest : public StoreTest {};

// Kills the checking-out process at random points and restarts after each kill: every chain
// reported stored is still there as its pending event or as its stored exit notification, never
// neither and never both; a replay then posts every stored notification once.
TEST_F(CheckoutCrashTest, AKilledCheckoutLeavesThePendingEventOrTheExit) {
  std::mt19937 random(20261231);
  std::set<Uuid> reported;
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    const auto [child, reports] = spawnChild("checkouts", directory_.path());
    ASSERT_GT(child, 0);
    const int waitFor = std::uniform_int_distribution<int>(1, 30)(random);
    Report report;
    int received = 0;
    while (received < waitFor && readReport(reports, &report, sizeof report)) {
      if (report.kind == Report::pendingStored) reported.insert(Uuid(report.chain));
      ++received;
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the process ended by itself with " << WEXITSTATUS(status);
    while (readReport(reports, &report, sizeof report)) {
      if (report.kind == Report::pendingStored) reported.insert(Uuid(report.chain));
    }
    ::close(reports);

    auto reopened = reopen();
    withContext(*reopened->persistentContainer(), [&](ObjectContext& context) {
      std::map<Uuid, int> kept;  // chain: 1 pending, 2 exit notification
      const auto pendingRows = context.execute(MOPendingEvent::fetchRequest()).value();
      for (const auto& row : pendingRows) {
        auto pending = PendingEvent::fromManagedObject(dynamic_cast<MOPendingEvent&>(*row));
        ASSERT_TRUE(pending) << pending.error().localizedDescription;
        kept[(*pending)->triggerChainId()] += 1;
      }
      const auto notificationRows =
          context.execute(MOTriggerEventNotification::fetchRequest()).value();
      for (const auto& row : notificationRows) {
        auto notification = TriggerEventNotification::fromManagedObject(
            dynamic_cast<MOTriggerEventNotification&>(*row));
        ASSERT_TRUE(notification) << notification.error().localizedDescription;
        EXPECT_EQ((*notification)->triggerEvents().size(), 2u);
        kept[(*notification)->triggerChainId()] += 2;
      }
      for (const Uuid& chain : reported) {
        const auto found = kept.find(chain);
        ASSERT_NE(found, kept.end()) << "round " << round << ": lost " << chain.toString();
        EXPECT_NE(found->second, 3) << "round " << round << ": both kept for " << chain.toString();
      }
    });
  }
  EXPECT_FALSE(reported.empty());

  // The restart's replay: every stored notification is posted once.
  ManualClock clock;
  auto controller = reopen();
  auto poster = std::make_shared<RecordingNotificationPoster>();
  TriggerNotificationManager manager(poster, *controller, clock);
  std::size_t stored = 0;
  withContext(*controller->persistentContainer(), [&](ObjectContext& context) {
    const auto rows = context.execute(MOTriggerEventNotification::fetchRequest()).value();
    for (const auto& row : rows) {
      manager.post(TriggerEventNotification::fromManagedObject(
                       dynamic_cast<MOTriggerEventNotification&>(*row), clock)
                       .value());
      ++stored;
    }
  });
  std::map<Uuid, int> posts;
  for (const auto& post : poster->posts()) ++posts[post.notification->triggerChainId()];
  EXPECT_EQ(posts.size(), stored);
  for (const auto& [chain, times] : posts) EXPECT_EQ(times, 1) << chain.toString();
}

}  // namespace
}  // namespace zanthe
