// KillRounds: rounds of a fence walk whose host process is SIGKILLed at a uniformly random moment,
// then restarted on the same data folder to finish the walk; run by hand, not by ctest.
//
//   KillRounds [--rounds N] [--seed S]
//
// The backend runs in this process on a loopback port; the hosts are FenceWalker processes. The
// first round walks uninterrupted and its length (from the start of the process to "done") is the
// span the kill moments are drawn from. The restarted host feeds its fixes at once in every other
// round. Each round prints whether the entry and the exit arrived, the chains the visit opened,
// the exact repeats of one (chain id, type), whether the store passes its integrity check and the
// temporary files left in the data folder; the totals follow the last round. A round that does
// not finish within its bound ends with the hosts killed and counts as failed.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "legacy/engine/tests/WalkerProcess.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStart = 1767225600.0;
constexpr auto kRoundBound = std::chrono::seconds(90);
constexpr auto kArrivalWait = std::chrono::seconds(10);

struct Backend {
  std::unique_ptr<LocalBackend> local = LocalBackend::start();
  std::unique_ptr<LegacyTransportBackend> legacy = local ? serveYardWalk(*local) : nullptr;

  std::vector<std::pair<std::string, std::string>> notifications(std::size_t from) const {
    return receivedNotifications(*local, from);
  }
  std::size_t count() const { return local->received(LocalBackend::kEventPath).size(); }
};

Walker spawnWalker(const Backend& backend, const fs::path& data, const std::string& from,
                   double clockStart, bool atOnce) {
  std::vector<std::string> args{ZANTHE_FENCE_WALKER, data.string(), backend.local->globalUrl(),
                                std::to_string(clockStart), from};
  if (atOnce) args.emplace_back("at-once");
  return Walker(args);
}

// Lets the walker take each step as it comes until "done", `until` or the round's bound;
// the furthest point reached ("start", "in", "out") and whether it got to "done".
std::pair<std::string, bool> drive(Walker& walker, Clock::time_point until, std::string from) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return {from, false};
    const auto step = walker.nextStep(static_cast<int>(left.count()));
    if (!step) return {from, false};
    if (*step == "in" || *step == "after-commit") from = "in";
    if (*step == "checkedout") from = "out";
    if (*step == "done") return {from, true};
    walker.go();
  }
}

bool storeIsSound(const fs::path& data, int& checked) {
  bool sound = true;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != "QLSQLiteCoreData.sqlite") continue;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(it->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sound = false;
    } else {
      sqlite3_stmt* statement = nullptr;
      sound = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                  SQLITE_OK &&
              sqlite3_step(statement) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) ==
                  "ok" &&
              sound;
      sqlite3_finalize(statement);
      ++checked;
    }
    sqlite3_close(db);
  }
  return sound;
}

int strayFiles(const fs::path& data) {
  int stray = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().find(".tmp") != std::string::npos) ++stray;
  }
  return stray;
}

struct Totals {
  int rounds = 0, entries = 0, exits = 0, oneChain = 0, duplicates = 0, unsound = 0, stray = 0,
      checkedStores = 0, unfinished = 0, failed = 0;
};

int run(int rounds, unsigned seed) {
  Backend backend;
  if (!backend.local) {
    std::fprintf(stderr, "no backend\n");
    return 1;
  }
  std::mt19937_64 random(seed);
  double walkMs = 0;
  {
    TemporaryDirectory folder;
    const auto began = Clock::now();
    auto walker = spawnWalker(backend, folder.path() / "data", "start", kStart, false);
    const auto [ignored, done] = drive(walker, began + kRoundBound, "start");
    walkMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    walker.kill();
    if (!done) {
      std::fprintf(stderr, "the uninterrupted walk did not finish\n");
      return 1;
    }
    std::printf("walk of %.0f ms; kill moments drawn uniformly from it\n", walkMs);
  }
  Totals totals;
  for (int round = 1; round <= rounds; ++round) {
    TemporaryDirectory folder;
    const fs::path data = folder.path() / "data";
    const std::size_t before = backend.count();
    const double killAtMs = std::uniform_real_distribution<double>(0, walkMs)(random);
    const bool atOnce = round % 2 == 0;
    const auto began = Clock::now();
    auto first = spawnWalker(backend, data, "start", kStart, false);
    const auto killAt = began + std::chrono::microseconds(static_cast<long>(killAtMs * 1000));
    auto [from, firstDone] = drive(first, killAt, "start");
    first.kill();
    auto second = spawnWalker(backend, data, from, kStart + 3600, atOnce);
    const auto [ignored, secondDone] = drive(second, began + kRoundBound, from);
    // The deliveries the second host started (and the replays of the first one's) come in now.
    const auto complete = [&] {
      std::set<std::string> types;
      for (const auto& one : backend.notifications(before)) types.insert(one.second);
      return types.size() >= 2;
    };
    for (const auto waitUntil = Clock::now() + kArrivalWait;
         !complete() && Clock::now() < waitUntil;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    second.kill();

    const auto received = backend.notifications(before);
    std::set<std::string> chains;
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const auto& one : received) {
      chains.insert(one.first);
      ++counts[one];
    }
    bool entry = false, exit = false;
    for (const auto& [key, n] : counts) {
      entry |= key.second == "entry";
      exit |= key.second == "exit";
    }
    const int duplicates = static_cast<int>(received.size() - counts.size());
    int checked = 0;
    const bool sound = storeIsSound(data, checked);
    const int stray = strayFiles(data);
    const bool good = secondDone && entry && exit && chains.size() == 1 && sound && stray == 0;
    std::printf(
        "round %d: kill at %.0f ms (%s), restart%s: entry %s, exit %s, chains %zu, "
        "duplicates %d, integrity %s, stray files %d%s\n",
        round, killAtMs, from.c_str(), atOnce ? " at once" : "", entry ? "yes" : "NO",
        exit ? "yes" : "NO", chains.size(), duplicates,
        checked == 0 ? "no store" : (sound ? "ok" : "FAILED"), stray,
        good ? "" : (secondDone ? "  <-- FAULT" : "  <-- FAULT (restart did not finish)"));
    std::fflush(stdout);
    ++totals.rounds;
    totals.entries += entry;
    totals.exits += exit;
    totals.oneChain += chains.size() == 1;
    totals.duplicates += duplicates;
    totals.unsound += !sound;
    totals.stray += stray;
    totals.checkedStores += checked > 0;
    totals.unfinished += !secondDone;
    totals.failed += !good;
  }
  std::printf(
      "totals: %d rounds, entry arrived %d, exit arrived %d, one chain %d, exact duplicates %d, "
      "stores checked %d, integrity failures %d, stray files %d, restarts unfinished %d, "
      "faulty rounds %d\n",
      totals.rounds, totals.entries, totals.exits, totals.oneChain, totals.duplicates,
      totals.checkedStores, totals.unsound, totals.stray, totals.unfinished, totals.failed);
  return totals.failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace zanthe

int main(int argc, char** argv) {
  int rounds = 100;
  unsigned seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
    } else if (flag == "--seed") {
      seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: KillRounds [--rounds N] [--seed S]\n");
      return 64;
    }
  }
  std::printf("seed %u\n", seed);
  return zanthe::run(rounds, seed);
}
