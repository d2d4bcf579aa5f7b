// A host process SIGKILLed at some step of a fence walk (or inside the check-in's store
// transaction), then a fresh one on the same data folder that finishes the walk, feeding its
// fixes as the steps come or at once after it is ready: the visit keeps one chain, the entry and
// the exit each reach the event API at least once, and whatever arrives twice is the same
// (chain id, type) again.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/checkout/QLTriggerCheckInRecorder.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "testing/LegacyTransportBackend.hpp"
#include "testing/LocalBackend.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "legacy/engine/tests/WalkerProcess.hpp"

namespace zanthe {
namespace {

constexpr int kReplyWaitMs = Walker::kReplyWaitMs;


// How the first process ends and how the backend treats its notifications meanwhile.
struct KillCase {
  const char* name;
  // The step after which the first process is killed.
  const char* killAfter;
  // The notification type the backend receives but never answers (kill between receipt and
  // the local deletion); empty: none held.
  std::string heldType;
  // The backend's first answer to the event API (e.g. 503), 0: the usual 200.
  int firstStatus = 0;
  // Whether the kill waits until the backend has received this many notifications.
  std::size_t receivedBeforeKill = 0;
  // Whether the restarted process feeds its fixes at once after it is ready, without waiting for
  // the stored check-in to be restored (inside the fence when it comes back checked in).
  bool restartAtOnce = false;
};

void PrintTo(const KillCase& c, std::ostream* out) {
  *out << c.name;
}

class QLZantheEngineKillRestartTest : public ::testing::TestWithParam<KillCase> {
 protected:
  void SetUp() override {
    backend_ = LocalBackend::start();
    ASSERT_NE(backend_, nullptr);
    legacy_ = serveYardWalk(*backend_);
    backend_->setHandler(LocalBackend::kEventPath, [this](const BackendRequest& request) {
      const auto body = nlohmann::json::parse(request.body, nullptr, false);
      std::unique_lock lock(mutex_);
      ++arrived_;
      arrivedChanged_.notify_all();
      if (arrived_ == 1 && GetParam().firstStatus != 0)
        return BackendReply{.status = GetParam().firstStatus};
      if (!held_ && !GetParam().heldType.empty() && body.is_object() &&
          body.value("notificationType", "") == GetParam().heldType) {
        held_ = true;
        released_.wait(lock, [&] { return release_; });
      }
      return BackendReply{};
    });
  }

  void TearDown() override {
    for (auto& walker : walkers_) walker->kill();
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    legacy_.reset();
    backend_.reset();
  }

  Walker& spawn(const std::string& from, double clockStart, const std::string& option) {
    std::vector<std::string> args{ZANTHE_FENCE_WALKER, (folder_.path() / "data").string(),
                                  backend_->globalUrl(), std::to_string(clockStart), from};
    if (!option.empty()) args.push_back(option);
    walkers_.push_back(std::make_unique<Walker>(args));
    EXPECT_TRUE(walkers_.back()->started());
    return *walkers_.back();
  }

  bool awaitArrived(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrivedChanged_.wait_for(lock, std::chrono::milliseconds(kReplyWaitMs),
                                    [&] { return arrived_ >= count; });
  }

  // (chain id, type) of every notification the event API received.
  std::vector<std::pair<std::string, std::string>> notifications() const {
    return receivedNotifications(*backend_);
  }

  TemporaryDirectory folder_;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<LegacyTransportBackend> legacy_;
  std::vector<std::unique_ptr<Walker>> walkers_;
  std::mutex mutex_;
  std::condition_variable arrivedChanged_;
  std::condition_variable released_;
  std::size_t arrived_ = 0;
  bool held_ = false;
  bool release_ = false;
};

TEST_P(QLZantheEngineKillRestartTest, TheEntryAndTheExitEachArriveAfterAKill) {
  const auto& c = GetParam();
  constexpr double kStart = 1767225600.0;
  // A kill point inside the store transaction is one the first process stops at by itself.
  auto& first = spawn("start", kStart, c.killAfter);
  std::string from = "start";
  for (auto step = first.nextStep(); step; step = first.nextStep()) {
    if (*step == "in" || *step == QLTriggerCheckInRecorder::kAfterCommit) from = "in";
    if (*step == "checkedout") from = "out";
    if (*step == c.killAfter) break;
    first.go();
  }
  ASSERT_TRUE(awaitArrived(c.receivedBeforeKill));
  first.kill();
  // The backend may still hold the killed process's last request.
  {
    std::lock_guard lock(mutex_);
    release_ = true;
  }
  released_.notify_all();
  const std::size_t beforeRestart = notifications().size();

  auto& second = spawn(from, kStart + 3600, c.restartAtOnce ? "at-once" : "");
  for (auto step = second.nextStep(); step && *step != "done"; step = second.nextStep()) {
    second.go();
  }
  // Both arrive, whatever the first process had sent; the one the backend left unanswered (or
  // refused) arrives a second time.
  const std::string repeated = c.firstStatus != 0 ? "entry" : c.heldType;
  const auto complete = [&] {
    std::map<std::string, int> types;
    for (const auto& one : notifications()) ++types[one.second];
    return types.size() >= 2 && (repeated.empty() || types[repeated] >= 2);
  };
  for (std::size_t wanted = beforeRestart + 1; !complete() && awaitArrived(wanted); ++wanted) {
  }
  second.kill();

  const auto all = notifications();
  std::map<std::pair<std::string, std::string>, int> counts;
  for (const auto& one : all) ++counts[one];
  ASSERT_EQ(counts.size(), 2u) << "one chain, an entry and an exit; received " << all.size();
  const auto& [entry, entries] = *counts.begin();
  const auto& [exit, exits] = *std::next(counts.begin());
  EXPECT_EQ(entry.first, exit.first) << "entry and exit share their chain id";
  EXPECT_FALSE(entry.first.empty());
  EXPECT_EQ(entry.second, "entry");
  EXPECT_EQ(exit.second, "exit");
  // Twice at most: once by each process.
  EXPECT_LE(entries, 2);
  EXPECT_LE(exits, 2);
  if (!repeated.empty()) {
    EXPECT_EQ(repeated == "entry" ? entries : exits, 2);
  }
  RecordProperty("duplicates", static_cast<int>(all.size()) - 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, QLZantheEngineKillRestartTest,
    ::testing::Values(KillCase{"BeforeTheFirstFix", "ready"},
                      KillCase{"AfterTheEntryArrived", "in", "", 0, 1},
                      KillCase{"AfterTheEntryArrivedUnanswered", "in", "entry", 0, 1},
                      KillCase{"AfterTheEntryWasRefused", "in", "", 503, 1},
                      KillCase{"AfterTheFirstFixAway", "out0", "", 0, 1},
                      KillCase{"AfterTheThirdFixAway", "out2", "", 0, 1},
                      KillCase{"AfterTheExitArrived", "checkedout", "", 0, 2},
                      KillCase{"AfterTheExitArrivedUnanswered", "checkedout", "exit", 0, 2},
                      KillCase{"JustBeforeTheCheckInCommits",
                               QLTriggerCheckInRecorder::kBeforeCommit},
                      KillCase{"JustAfterTheCheckInCommittedFixesAtOnce",
                               QLTriggerCheckInRecorder::kAfterCommit, "", 0, 0, true},
                      KillCase{"AfterTheEntryArrivedFixesAtOnceInside", "in", "", 0, 1, true},
                      KillCase{"AfterTheFirstFixAwayFixesAtOnce", "out0", "", 0, 1, true},
                      KillCase{"AfterTheThirdFixAwayFixesAtOnce", "out2", "", 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zanthe
