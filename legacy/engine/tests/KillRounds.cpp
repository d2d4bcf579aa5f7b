// KillRounds: rounds of a fence walk whose host process is SIGKILLed at a uniformly random moment,
// then restarted on the same data folder to finish the walk; run by hand, not by ctest.
//
//   KillRounds [--rounds N] [--seed S] [--window FROM TO] [--at-once]
//
// --window draws the kill moments from that part of the walk only (fractions of its length, e.g.
// 0.2 0.4); --at-once makes every restart feed its fixes at once.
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

// The number `query` (one integer) gives in the store of `data`; -1 when it cannot be read.
long countInStore(const fs::path& data, const char* query) {
  long count = -1;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != "QLSQLiteCoreData.sqlite") continue;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(it->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  return count;
}

// How far the killed host got, by what it left: a stored pending check-in is a visit still open
// ("in"); an exit stored or received without one, a visit ended ("out"); else none begun
// ("start"). An entry without either is no state a host may leave: the restart then walks in
// again, and a second chain shows it.
std::string visitStateOf(const fs::path& data,
                         const std::vector<std::pair<std::string, std::string>>& received) {
  if (countInStore(data, "SELECT count(*) FROM PendingEvent") > 0) return "in";
  bool exit = countInStore(data,
                           "SELECT count(*) FROM TriggerEventNotification"
                           " WHERE notificationTypeString = 'exit'") > 0;
  for (const auto& one : received) exit |= one.second == "exit";
  return exit ? "out" : "start";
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

// Temporary files left in the data folder, each named on stderr.
int strayFiles(const fs::path& data) {
  int stray = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().find(".tmp") == std::string::npos) continue;
    ++stray;
    std::fprintf(stderr, "stray file %s\n", fs::relative(it->path(), data).c_str());
  }
  return stray;
}

struct Totals {
  int rounds = 0, entries = 0, exits = 0, oneChain = 0, duplicates = 0, unsound = 0, stray = 0,
      checkedStores = 0, unfinished = 0, failed = 0;
};

struct Options {
  int rounds = 100;
  unsigned seed = std::random_device{}();
  // Part of the walk the kill moments are drawn from, as fractions of its length.
  double from = 0.0;
  double to = 1.0;
  // Every restart feeds its fixes at once (else every other one does).
  bool alwaysAtOnce = false;
};

int run(const Options& options) {
  const int rounds = options.rounds;
  Backend backend;
  if (!backend.local) {
    std::fprintf(stderr, "no backend\n");
    return 1;
  }
  std::mt19937_64 random(options.seed);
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
    const double killAtMs = std::uniform_real_distribution<double>(options.from * walkMs,
                                                                   options.to * walkMs)(random);
    const bool atOnce = options.alwaysAtOnce || round % 2 == 0;
    const auto began = Clock::now();
    auto first = spawnWalker(backend, data, "start", kStart, false);
    const auto killAt = began + std::chrono::microseconds(static_cast<long>(killAtMs * 1000));
    drive(first, killAt, "start");
    first.kill();
    const std::size_t firstCount = backend.count() - before;
    const std::string from = visitStateOf(data, backend.notifications(before));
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
    // The restarted host ends as a host does, so what it leaves is what a later start finds.
    const bool quit = second.quit(10000);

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
    const bool good =
        secondDone && quit && entry && exit && chains.size() == 1 && sound && stray == 0;
    if (!good) {
      std::string sequence;
      for (const auto& [chain, type] : received) sequence += " " + type + ":" + chain.substr(0, 8);
      std::fprintf(stderr, "round %d received%s (%zu before the restart)\n", round,
                   sequence.c_str(), firstCount);
    }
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
  zanthe::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const bool hasValue = i + 1 < argc;
    if (flag == "--rounds" && hasValue) {
      options.rounds = std::atoi(argv[++i]);
    } else if (flag == "--seed" && hasValue) {
      options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (flag == "--window" && i + 2 < argc) {
      options.from = std::atof(argv[++i]);
      options.to = std::atof(argv[++i]);
    } else if (flag == "--at-once") {
      options.alwaysAtOnce = true;
    } else {
      std::fprintf(stderr,
                   "usage: KillRounds [--rounds N] [--seed S] [--window FROM TO] [--at-once]\n");
      return 64;
    }
  }
  std::printf("seed %u\n", options.seed);
  return zanthe::run(options);
}
