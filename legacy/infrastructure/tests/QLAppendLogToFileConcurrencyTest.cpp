/*
 * Eight threads append 200 numbered lines each to one file, which is then read back and must hold
 * 1600 whole and distinct lines.
 */
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

TEST(QLAppendLogToFileConcurrencyTest, ManyThreadsAppendingLoseAndInterleaveNothing) {
  TemporaryDirectory dir;
  QLDocumentsDirectory::setOverride(dir.path());
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  // Long lines, so an append that overwrote or split another one would show.
  const std::string padding(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &padding] {
      for (int i = 0; i < kLines; ++i) {
        std::ostringstream line;
        // The line is put together first, newline included, so that each one is written by a
        // single append.
        line << 't' << t << '-' << i << padding << '\n';
        QLAppendLogToFile("shared.log", line.str());
      }
    });
  }
  // The threads must end before the override is removed, because their appends rely on it to find
  // the folder.
  for (auto& th : threads) th.join();
  QLDocumentsDirectory::setOverride(std::nullopt);

  std::ifstream in(dir.path() / "shared.log");
  std::set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    ASSERT_TRUE(line.ends_with(padding)) << line.substr(0, 40);
    // What precedes the padding is the id, such as t3-17. A repeated line fails here, a lost one
    // in the final count.
    const std::string id(line, 0, line.size() - padding.size());
    ASSERT_TRUE(seen.insert(id).second) << "twice: " << id;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace zanthe
